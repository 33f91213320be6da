// The layout probe's facts files and the departures list: reading them, and comparing the native facts with Wine's.
#pragma once

#include <string>
#include <vector>

struct ProbeFact {
    std::string key;
    std::string value;
    bool compared;  // "key = value"; a "key ~ value    # not compared: why" fact only has to be there
    int line;
};

struct Departure {
    std::string key;
    std::string nativeValue;  // what the native layer gives in place of Wine's value
    std::string reason;
};

// Reads "key = value" and "key ~ value" lines, skipping blank lines and those that start with '#'. False, with the
// line and what is wrong with it in *error, for a line of neither form or a key given twice.
bool ReadFacts(const std::string& text, std::vector<ProbeFact>* facts, std::string* error);

// Reads a departures list: each "because WHY:" line gives the reason of the indented "key = native value" lines
// that follow it. False, with the line and what is wrong in *error, for an entry without a reason, a reason without
// entries, a key listed twice or a line of no such form.
bool ReadDepartures(const std::string& text, std::vector<Departure>* departures, std::string* error);

// One message, naming the key, for every difference between Wine's facts and the native ones that no departure
// explains: a value not as expected, a fact missing on either side, a fact compared on one side only, and a
// departure that explains nothing (Wine gives its value too, or has no such fact, or does not compare it).
std::vector<std::string> CompareFacts(const std::vector<ProbeFact>& wine, const std::vector<ProbeFact>& native,
                                      const std::vector<Departure>& departures);
