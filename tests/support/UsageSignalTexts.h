#pragma once

#include "Services/UsageAnalytics.h"

#include <QtCore/QStringList>

// The signals a recording client received, as short texts for tables: "name" or
// "name {key=value, key=value}" with the keys in order.
inline QStringList usageSignalTexts(const RecordingUsageAnalyticsClient &client)
{
    QStringList texts;
    for (const auto &signal : client.receivedSignals()) {
        QString text = signal.name;
        if (!signal.parameters.isEmpty()) {
            QStringList pairs;
            for (auto it = signal.parameters.cbegin(); it != signal.parameters.cend(); ++it)
                pairs.append(it.key() + u'=' + it.value());
            text += QStringLiteral(" {") + pairs.join(QStringLiteral(", ")) + u'}';
        }
        texts.append(text);
    }
    return texts;
}
