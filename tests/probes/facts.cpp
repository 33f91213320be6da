// The layout probe's facts files and the departures list: reading them, and comparing the native facts with Wine's.
#include "facts.h"

#include <map>
#include <sstream>

namespace {

// Turns the text of facts files and departures lists into vectors and compares them by key. Both
// readers cut their text with Lines, pass over Skipped lines and split the rest with SplitFact;
// they stop at the first error and word it with LineError. CompareFacts takes the vectors they
// fill and does not stop at a difference: it goes through Wine's facts, then the native ones, then
// the departures, and its messages come out in that order.
constexpr const char* kNotComparedNote = "    # not compared: ";

// A newline at the end of the text gives no extra empty line, so an element's index plus one is
// its line number.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// A '#' counts only in the first column; an indented one goes on to the parser like other text.
bool Skipped(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos || line[0] == '#'; }

std::string LineError(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// Splits "key = value" or "key ~ value" at the first separator; false for a line with neither.
bool SplitFact(const std::string& line, ProbeFact* fact) {
    // A separator that is not found gives npos, the largest value, so the smaller position is the
    // one that comes first: "a ~ b = c" splits at the '~'.
    const std::size_t equals = line.find(" = "), tilde = line.find(" ~ ");
    const std::size_t at = equals < tilde ? equals : tilde;
    if (at == std::string::npos || at == 0) return false;
    fact->key = line.substr(0, at);
    fact->value = line.substr(at + 3);
    fact->compared = at == equals;
    // "10.00    # not compared: measured on the clock" leaves "10.00". Without a note, find gives
    // npos and the value stays whole; after " = " the same words would be part of the value.
    if (!fact->compared) fact->value = fact->value.substr(0, fact->value.find(kNotComparedNote));
    return true;
}

std::string Quoted(const std::string& value) { return "\"" + value + "\""; }

}  // namespace

// After false, *facts still holds the facts above the bad line. On success *error is left as it
// was.
bool ReadFacts(const std::string& text, std::vector<ProbeFact>* facts, std::string* error) {
    facts->clear();
    std::map<std::string, int> seen;
    int number = 0;
    for (const std::string& line : Lines(text)) {
        // Counted before the skip, so comments and blank lines keep the number in step with the
        // file.
        ++number;
        if (Skipped(line)) continue;
        ProbeFact fact;
        if (!SplitFact(line, &fact)) {
            *error = LineError(number, "neither \"key = value\" nor \"key ~ value\": " + line);
            return false;
        }
        if (seen.count(fact.key)) {
            *error = LineError(number, fact.key + " was given on line " + std::to_string(seen[fact.key]) + " already");
            return false;
        }
        seen[fact.key] = number;
        fact.line = number;
        facts->push_back(fact);
    }
    return true;
}

bool ReadDepartures(const std::string& text, std::vector<Departure>* departures, std::string* error) {
    departures->clear();
    std::map<std::string, bool> seen;
    std::string reason;
    // True at the start, when no reason is waiting for an entry; otherwise the first "because"
    // line would be refused.
    bool reasonUsed = true;
    int number = 0, reasonLine = 0;
    for (const std::string& line : Lines(text)) {
        ++number;
        if (Skipped(line)) continue;
        // Searching backwards from position 0 can match only there, which makes this a test of the
        // line's start.
        if (line.rfind("because ", 0) == 0 && line.back() == ':') {
            if (!reasonUsed) {
                *error = LineError(reasonLine, "a reason that no departure follows");
                return false;
            }
            // Only the colon goes. "because" stays, since CompareFacts puts the reason into the
            // middle of a sentence.
            reason = line.substr(0, line.size() - 1);
            reasonUsed = false;
            reasonLine = number;
            continue;
        }
        ProbeFact entry;
        // The indent has to be spaces, not a tab, and comes off before the split so that the key
        // matches the one in the facts.
        if (line[0] != ' ' || !SplitFact(line.substr(line.find_first_not_of(' ')), &entry) || !entry.compared) {
            *error = LineError(number, "neither \"because ...:\" nor an indented \"key = native value\": " + line);
            return false;
        }
        if (reason.empty()) {
            *error = LineError(number, entry.key + " has no \"because ...:\" line above it");
            return false;
        }
        if (seen.count(entry.key)) {
            *error = LineError(number, entry.key + " is listed twice");
            return false;
        }
        seen[entry.key] = true;
        reasonUsed = true;
        departures->push_back({entry.key, entry.value, reason});
    }
    // The check in the loop runs only when another reason arrives, so the last reason needs its
    // own.
    if (!reasonUsed) {
        *error = LineError(reasonLine, "a reason that no departure follows");
        return false;
    }
    return true;
}

std::vector<std::string> CompareFacts(const std::vector<ProbeFact>& wine, const std::vector<ProbeFact>& native,
                                      const std::vector<Departure>& departures) {
    // The maps point into the caller's vectors instead of copying. Should a key occur twice, the
    // last one would win, but ReadFacts lets no such list through.
    std::map<std::string, const ProbeFact*> nativeByKey, wineByKey;
    for (const ProbeFact& fact : native) nativeByKey[fact.key] = &fact;
    for (const ProbeFact& fact : wine) wineByKey[fact.key] = &fact;
    std::map<std::string, const Departure*> departureByKey;
    for (const Departure& departure : departures) departureByKey[departure.key] = &departure;

    std::vector<std::string> failures;
    for (const ProbeFact& expected : wine) {
        const auto found = nativeByKey.find(expected.key);
        if (found == nativeByKey.end()) {
            failures.push_back(expected.key + ": Wine gives " + Quoted(expected.value) +
                               ", the native probe prints no such fact");
            continue;
        }
        const ProbeFact& got = *found->second;
        if (expected.compared != got.compared) {
            failures.push_back(expected.key + (expected.compared ? ": compared under Wine, not compared natively"
                                                                 : ": not compared under Wine, compared natively"));
            continue;
        }
        // For a varying fact being there on both sides is enough: 10.00 against 54.92 gives no
        // message.
        if (!expected.compared) continue;
        const auto departure = departureByKey.find(expected.key);
        if (departure == departureByKey.end()) {
            if (got.value != expected.value)
                failures.push_back(expected.key + ": expected " + Quoted(expected.value) + " (as Wine gives it), got " +
                                   Quoted(got.value));
            continue;
        }
        const Departure& known = *departure->second;
        // Looked at before the native value, so a departure that matches Wine's value is reported
        // whatever the native probe printed.
        if (known.nativeValue == expected.value)
            failures.push_back(expected.key + ": listed as a departure, but Wine gives " + Quoted(expected.value) +
                               " too; take it off the list");
        else if (got.value != known.nativeValue)
            failures.push_back(expected.key + ": expected " + Quoted(known.nativeValue) + " (a departure from Wine's " +
                               Quoted(expected.value) + ", " + known.reason + "), got " + Quoted(got.value));
    }
    for (const ProbeFact& got : native)
        if (!wineByKey.count(got.key))
            failures.push_back(got.key + ": the native probe prints " + Quoted(got.value) +
                               ", the Wine facts have no such fact (run tests/probes/run.sh)");
    // Finds the entries the first loop could not judge, because Wine's list lacks their key or
    // does not compare it.
    for (const Departure& departure : departures) {
        const auto fact = wineByKey.find(departure.key);
        if (fact == wineByKey.end())
            failures.push_back(departure.key + ": listed as a departure of a fact Wine does not give");
        else if (!fact->second->compared)
            failures.push_back(departure.key + ": listed as a departure of a fact that is not compared");
    }
    return failures;
}
