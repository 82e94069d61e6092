/*
 * Table-driven test of routes::SplitRecipients, which turns one recipient field into a list of
 * name and address pairs. Each row holds the field and the list it must give, and one
 * parameterized test compares the two. The rows fix where semicolons split, how blanks and quotes
 * are handled, and which parts are kept whole as a name.
 */
#include "routes/recipients.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const char* name;
  std::u16string value;
  std::vector<routes::Recipient> recipients;
};
// Lets gtest show a failing row by its name instead of dumping its bytes.
void PrintTo(const SplitCase& row, std::ostream* out) { *out << row.name; }

// Each expected recipient is {name, address}, and an empty address means the part was kept as a
// name only: "Purchasing Team" gives {u"Purchasing Team", u""}.
const SplitCase kSplitCases[] = {
    {"TheIssuesExample",
     u"a@example.com; B. M\u00FCller <b@example.com>; \"Smith; John\" <js@example.com>; Purchasing Team",
     {{u"", u"a@example.com"},
      {u"B. M\u00FCller", u"b@example.com"},
      {u"Smith; John", u"js@example.com"},
      {u"Purchasing Team", u""}}},
    {"OuterBlanksAndEmptyPartsGo", u" \ta@b.c ;; \t;", {{u"", u"a@b.c"}}},
    {"BracketsWithoutANameOrWithBlanks", u"<a@b.c>; Ann < d@e.f >", {{u"", u"a@b.c"}, {u"Ann", u"d@e.f"}}},
    {"SemicolonInsideBracketsDoesNotSplit", u"Ann <a;b@c.d>", {{u"Ann", u"a;b@c.d"}}},
    // RFC 5322, 3.2.4: a backslash in a quoted string quotes the next character.
    {"EscapesInsideQuotes", u"\"O\\\"Neil \\\\ Co\" <o@n.ie>", {{u"O\"Neil \\ Co", u"o@n.ie"}}},
    {"QuotedWordsOfANameLoseTheirQuotes", u"\"Smith\" John", {{u"Smith John", u""}}},
    {"UnpairedQuoteInANameIsKept", u"O\"Neil <o@n.ie>", {{u"O\"Neil <o@n.ie>", u""}}},
    {"WhatIsNoAddressGoesAsAName",
     u"a@b@c; a @b.c; a@; @b; Sales <Team>",
     {{u"a@b@c", u""}, {u"a @b.c", u""}, {u"a@", u""}, {u"@b", u""}, {u"Sales <Team>", u""}}},
    {"QuoteLeftOpenTakesTheRest",
     u"a@b.c; \"Smith; John <j@s.d>; x@y.z",
     {{u"", u"a@b.c"}, {u"\"Smith; John <j@s.d>; x@y.z", u""}}},
    {"BracketLeftOpenTakesTheRest", u"Ann <a@b.c; x@y.z", {{u"Ann <a@b.c; x@y.z", u""}}},
    {"EmptyQuotesNameNoOne", u"\"\"; a@b.c", {{u"", u"a@b.c"}}},
};

class SplitRecipientsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitRecipientsTest, GivesEachRecipient) {
  EXPECT_EQ(routes::SplitRecipients(GetParam().value), GetParam().recipients);
}

// Each row's name becomes the test's suffix, so names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SplitRecipientsTest, testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
