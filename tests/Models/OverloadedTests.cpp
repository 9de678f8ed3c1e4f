/*
 * Checks that Overloaded joins several lambdas into one visitor for std::visit, with each
 * alternative of a variant reaching the lambda that fits it best. A table feeds describe() one
 * value per alternative.
 */
#include "Support/Overloaded.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

struct Named
{
    QString name;
};

using Value = std::variant<int, QString, Named, std::monostate>;

// Each case goes to its own lambda, the most specific one winning over a catch-all.
QString describe(const Value &value)
{
    // The lambdas spell out QString because std::visit needs the same return type from each, and
    // joining texts with + can yield a builder expression instead. std::monostate has no lambda of
    // its own, so it falls to the const auto & one and gives "other".
    return std::visit(Overloaded{
                          [](int number) -> QString { return u"int "_s + QString::number(number); },
                          [](const QString &text) -> QString { return u"text "_s + text; },
                          [](const Named &named) -> QString { return u"named "_s + named.name; },
                          [](const auto &) -> QString { return u"other"_s; },
                      },
                      value);
}

struct VisitCase
{
    const char *name;
    Value value;
    QString described;
};

class OverloadedVisit : public testing::TestWithParam<VisitCase> {};

TEST_P(OverloadedVisit, CallsTheLambdaOfTheCase)
{
    EXPECT_EQ(describe(GetParam().value), GetParam().described);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OverloadedVisit,
    testing::Values(VisitCase{"number", Value(7), u"int 7"_s},
                    VisitCase{"text", Value(u"x"_s), u"text x"_s},
                    VisitCase{"record", Value(Named{u"n"_s}), u"named n"_s},
                    VisitCase{"catchAll", Value(std::monostate()), u"other"_s}),
    [](const testing::TestParamInfo<VisitCase> &info) { return std::string(info.param.name); });

} // namespace
