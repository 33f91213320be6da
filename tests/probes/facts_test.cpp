// The native layer against Wine's facts: the comparison's rules on small fixtures, then the native probe itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "facts.h"

namespace {

// Tests CompareFacts on short texts, then the readers' error messages, and last runs the probe
// program and compares its output with the stored Wine facts. Facts and Departures turn text into
// vectors and record a test failure if a reader refuses it, so the small cases take the same path
// as real files: text, reader, CompareFacts, messages. The last test needs LAYOUT_PROBE,
// PROBE_OUTPUT_DIR and PROBE_SOURCE_DIR defined as strings when it is built.
std::vector<ProbeFact> Facts(const std::string& text) {
    std::vector<ProbeFact> facts;
    std::string error;
    EXPECT_TRUE(ReadFacts(text, &facts, &error)) << error;
    return facts;
}

std::vector<Departure> Departures(const std::string& text) {
    std::vector<Departure> departures;
    std::string error;
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot stand
    // in a function that has to return one.
    EXPECT_TRUE(ReadDepartures(text, &departures, &error)) << error;
    return departures;
}

// No messages give an empty string, which is what a case with agreeing facts expects. Joining also
// makes the order of the messages part of the check.
std::string Joined(const std::vector<std::string>& messages) {
    std::string joined;
    for (const std::string& message : messages) joined += (joined.empty() ? "" : "\n") + message;
    return joined;
}

// Three compared facts and a varying one. The spaces and quotes in the text.extent key do no harm,
// because only " = " or " ~ " ends a key.
const char* const kWine =
    "# Wine's facts\n"
    "menu.item.0.width_minus_text = 12\n"
    "text.extent.\"* G A M E *\" = 63 16\n"
    "edit.limit = 2147483646\n"
    "user.timer_ms ~ 10.00    # not compared: measured on the clock\n";

// Explains the one value in which agreeing native facts differ from kWine: 32766 in place of
// 2147483646.
const char* const kDepartures =
    "# the layer's own choices\n"
    "because the layer gives the 9x family's limit:\n"
    "    edit.limit = 32766\n";

TEST(FactComparison, ReportsEachDifferenceNoDepartureExplainsByKey) {
    struct Case {
        const char* what;
        const char* native;
        const char* departures;
        const char* expected;  // the messages, one a line; empty when the facts agree
    };
    // In the case of missing facts the value of menu.item.4.text has quotes of its own, and the
    // message puts another pair around them, hence the doubled ones.
    const Case cases[] = {
        {"the same facts, a departure as listed, a clock reading of its own",
         "menu.item.0.width_minus_text = 12\ntext.extent.\"* G A M E *\" = 63 16\nedit.limit = 32766\n"
         "user.timer_ms ~ 54.92    # not compared: measured on the clock\n",
         kDepartures, ""},
        {"a value changed",
         "menu.item.0.width_minus_text = 14\ntext.extent.\"* G A M E *\" = 63 16\nedit.limit = 32766\nuser.timer_ms ~ "
         "1\n",
         kDepartures, "menu.item.0.width_minus_text: expected \"12\" (as Wine gives it), got \"14\""},
        {"a departure's value changed",
         "menu.item.0.width_minus_text = 12\ntext.extent.\"* G A M E *\" = 63 16\nedit.limit = 30000\nuser.timer_ms ~ "
         "1\n",
         kDepartures,
         "edit.limit: expected \"32766\" (a departure from Wine's \"2147483646\", because the layer gives the 9x "
         "family's limit), got \"30000\""},
        {"a difference with no departure listed",
         "menu.item.0.width_minus_text = 12\ntext.extent.\"* G A M E *\" = 63 16\nedit.limit = 32766\nuser.timer_ms ~ "
         "1\n",
         "", "edit.limit: expected \"2147483646\" (as Wine gives it), got \"32766\""},
        {"facts missing on either side",
         "menu.item.0.width_minus_text = 12\nedit.limit = 32766\nuser.timer_ms ~ 1\nmenu.item.4.text = \"Help\"\n",
         kDepartures,
         "text.extent.\"* G A M E *\": Wine gives \"63 16\", the native probe prints no such fact\n"
         "menu.item.4.text: the native probe prints \"\"Help\"\", the Wine facts have no such fact (run "
         "tests/probes/run.sh)"},
        {"a varying fact missing natively",
         "menu.item.0.width_minus_text = 12\ntext.extent.\"* G A M E *\" = 63 16\nedit.limit = 32766\n", kDepartures,
         "user.timer_ms: Wine gives \"10.00\", the native probe prints no such fact"},
        {"a fact compared on one side only",
         "menu.item.0.width_minus_text ~ 12\ntext.extent.\"* G A M E *\" = 63 16\nedit.limit = 32766\n"
         "user.timer_ms = 10.00\n",
         kDepartures,
         "menu.item.0.width_minus_text: compared under Wine, not compared natively\n"
         "user.timer_ms: not compared under Wine, compared natively"},
        {"departures that explain nothing",
         "menu.item.0.width_minus_text = 12\ntext.extent.\"* G A M E *\" = 63 16\nedit.limit = 32766\nuser.timer_ms ~ "
         "1\n",
         "because of a reason:\n    edit.limit = 32766\n    menu.item.0.width_minus_text = 12\n"
         "    menu.item.9.text = x\n    user.timer_ms = 54.92\n",
         "menu.item.0.width_minus_text: listed as a departure, but Wine gives \"12\" too; take it off the list\n"
         "menu.item.9.text: listed as a departure of a fact Wine does not give\n"
         "user.timer_ms: listed as a departure of a fact that is not compared"},
    };
    const std::vector<ProbeFact> wine = Facts(kWine);
    for (const Case& item : cases) {
        // An empty departures text is read as an empty list, not as an error, so the case without
        // departures gets Wine's own value as the expected one.
        const std::string got = Joined(CompareFacts(wine, Facts(item.native), Departures(item.departures)));
        EXPECT_EQ(item.expected, got) << item.what;
    }
}

TEST(FactFiles, RefuseLinesTheyCannotRead) {
    struct Case {
        const char* what;
        bool departures;  // a departures list, else a facts file
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"a line without a separator", false, "a = 1\nno separator here\n",
         "line 2: neither \"key = value\" nor \"key ~ value\": no separator here"},
        {"a key given twice", false, "a = 1\n# note\na ~ 2\n", "line 3: a was given on line 1 already"},
        {"a line without a key", false, " = 1\n", "line 1: neither \"key = value\" nor \"key ~ value\":  = 1"},
        {"an entry before any reason", true, "    a = 1\n", "line 1: a has no \"because ...:\" line above it"},
        {"a reason with nothing under it", true, "because one:\nbecause two:\n    a = 1\n",
         "line 1: a reason that no departure follows"},
        {"a reason at the end with nothing under it", true, "because one:\n    a = 1\nbecause two:\n",
         "line 3: a reason that no departure follows"},
        {"an entry not indented", true, "because one:\na = 1\n",
         "line 2: neither \"because ...:\" nor an indented \"key = native value\": a = 1"},
        {"an entry that is not compared", true, "because one:\n    a ~ 1\n",
         "line 2: neither \"because ...:\" nor an indented \"key = native value\":     a ~ 1"},
        {"a key listed twice", true, "because one:\n    a = 1\nbecause two:\n    a = 2\n", "line 4: a is listed twice"},
    };
    for (const Case& item : cases) {
        // New for each case, so a message left from the case before cannot pass for this one's.
        std::string error;
        std::vector<ProbeFact> facts;
        std::vector<Departure> departures;
        const bool read =
            item.departures ? ReadDepartures(item.text, &departures, &error) : ReadFacts(item.text, &facts, &error);
        EXPECT_FALSE(read) << item.what;
        EXPECT_EQ(item.error, error) << item.what;
    }
}

// A file that cannot be opened gives an empty string and no error, so callers have to notice that
// themselves.
std::string FileText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The probe built over the layer on its headless backend, run afresh, against the facts run.sh measured under Wine.
TEST(NativeProbe, GivesWinesFactsSaveTheListedDepartures) {
    const std::string output = std::string(PROBE_OUTPUT_DIR) + "/native_facts.txt";
    // Without this, a probe that wrote nothing could pass on the facts of an earlier run. With the
    // file gone, its text is empty and the Wine facts are reported as missing.
    std::remove(output.c_str());
    // The inner quotes keep a path with spaces in one piece. The probe gets the output path first
    // and an empty second argument.
    const std::string command = "\"" + std::string(LAYOUT_PROBE) + "\" \"" + output + "\" \"\"";
    ASSERT_EQ(0, std::system(command.c_str())) << command;

    std::string error;
    std::vector<ProbeFact> wine, native;
    std::vector<Departure> departures;
    // Fatal from here on, because a list read only up to a bad line would bury the real error
    // under differences that follow from it.
    ASSERT_TRUE(ReadFacts(FileText(std::string(PROBE_SOURCE_DIR) + "/wine_facts_win98.txt"), &wine, &error)) << error;
    ASSERT_TRUE(ReadFacts(FileText(output), &native, &error)) << output << ": " << error;
    ASSERT_TRUE(ReadDepartures(FileText(std::string(PROBE_SOURCE_DIR) + "/departures.txt"), &departures, &error))
        << error;
    // An empty text counts as a valid facts file, so an unreadable Wine file would get past
    // ReadFacts; if the native list were empty too, there would be no facts left to differ.
    ASSERT_FALSE(wine.empty());
    // Each message becomes a failure of its own, so one run shows all the differences.
    for (const std::string& failure : CompareFacts(wine, native, departures)) ADD_FAILURE() << failure;
}

}  // namespace
