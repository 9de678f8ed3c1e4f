#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

class Preferences;

// The git program the settings name, and the version it reports. Every query makes an executor
// of its own from the preferences, so a changed git setting is seen at the next query, and the
// service's runs are not queued behind it. Only the newest query's answer is kept. GUI thread;
// the preferences must outlive the object.
class GitProgramInfo final : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        QString gitPath;
        // What `git --version` printed; none when it could not be asked.
        std::optional<QString> versionOutput;

        friend bool operator==(const Answer &, const Answer &) = default;
    };

    explicit GitProgramInfo(Preferences &preferences, QObject *parent = nullptr);

    void query();
    // None until the first query has been answered.
    const std::optional<Answer> &answer() const { return m_answer; }

Q_SIGNALS:
    void answered();

private:
    Preferences &m_preferences;
    quint64 m_query = 0;
    std::optional<Answer> m_answer;
};
