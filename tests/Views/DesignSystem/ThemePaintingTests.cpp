#include "Views/DesignSystem/ThemePainting.h"

#include "Models/AppearancePalettes.h"
#include "Models/ColorScheme.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

struct TextColourCase
{
    const char *name;
    // The widget the label sits in, made under `top`.
    std::function<QWidget *(QWidget *top)> host;
};

void PrintTo(const TextColourCase &value, std::ostream *out) { *out << value.name; }

class TextColour : public testing::TestWithParam<TextColourCase> {};

// A label draws in the text role of the background it sits on: WindowText on a window,
// ButtonText on a button, Text in a list. The colour set must be the one drawn in each, also
// after the application palette switches scheme.
TEST_P(TextColour, IsTheColourTheLabelDraws)
{
    QWidget top;
    QLabel *label = new QLabel(u"text"_s, GetParam().host(&top));
    const QColor colour(0x12, 0x9a, 0x5e);
    ThemePainting::setTextColor(label, colour);
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark, ColorScheme::light}) {
        top.setPalette(AppearancePalettes::forScheme(scheme));
        EXPECT_EQ(label->palette().color(label->foregroundRole()), colour);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), colour);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, TextColour,
    testing::Values(TextColourCase{"window", [](QWidget *top) { return top; }},
                    TextColourCase{"button", [](QWidget *top) -> QWidget * { return new QPushButton(top); }},
                    TextColourCase{"list", [](QWidget *top) -> QWidget * { return (new QListView(top))->viewport(); }}),
    [](const testing::TestParamInfo<TextColourCase> &info) { return std::string(info.param.name); });

} // namespace
