/*
 * Converts a file-open policy to its raw text and back through one shared table, so the two
 * directions cannot disagree.
 */
#include "Models/FileInspection.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<FileOpenPolicy, QStringView>, 5> policyTexts{{
    {FileOpenPolicy::text, u"text"},
    {FileOpenPolicy::largeText, u"largeText"},
    {FileOpenPolicy::image, u"image"},
    {FileOpenPolicy::unsupported, u"unsupported"},
    {FileOpenPolicy::directory, u"directory"},
}};

} // namespace

QString rawValue(FileOpenPolicy policy)
{
    for (const auto &[value, text] : policyTexts) {
        if (value == policy)
            return text.toString();
    }
    // A value missing from the table gives a null string, and the header's qHash would then hash
    // that.
    return {};
}

std::optional<FileOpenPolicy> fileOpenPolicyFromRawValue(QStringView text)
{
    for (const auto &[value, raw] : policyTexts) {
        if (raw == text)
            return value;
    }
    return std::nullopt;
}
