// What the page's program offers the page's own scripts (page_pre.js, screen_reader.js), besides running the game.
#pragma once

extern "C" {
// Reads <folder>/gravola.ini through the program's reader. 1 when it holds a record (a regular file that starts with
// a score), with the score and the name's bytes as the reader keeps them, at most *nameLength of them, their count
// left in *nameLength; 0 otherwise.
int gravola_page_read_record(const char* folder, int* score, char* name, int* nameLength);
// The start cue's file name, which the program looks for in the current directory.
const char* gravola_page_start_cue_name();
// Makes the start cue's file from its recipe; then the other cues' files.
void gravola_page_make_start_cue();
void gravola_page_make_other_cues();
// What a screen reader is told of the program, for screen_reader.js: the game's state and the record, and each shown
// top-level window with its controls, as JSON in Windows-1252, the program's code page; valid until the next call.
const char* gravola_page_describe();
// Plays the start cue as WinMain does, for a start whose cue was not made yet when WinMain asked for it.
void gravola_page_play_start_cue();
}
