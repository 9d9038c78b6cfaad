#pragma once
// Display cuts for texts from outside: no text that a document holds may make
// a widget grow past what X draws or hold the UI thread. Labels get one line
// or a bounded number of characters; text widgets get a bounded text whose
// lines Tk can lay out quickly.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tandrel {

// Combining marks kept after one base character; further ones are dropped.
// Four cover stacked accents in real scripts (Vietnamese, pointed Hebrew).
inline constexpr std::size_t MARKEN_JE_ZEICHEN = 4;

// Cuts of the short fields that several views show, so that one field looks
// the same in each: a counter, a model's name (city), a provider, a time.
inline constexpr std::size_t ZAHL_ZEICHEN = 12;
inline constexpr std::size_t MODELL_ZEICHEN = 64;
inline constexpr std::size_t PROVIDER_ZEICHEN = 32;
inline constexpr std::size_t ZEIT_ZEICHEN = 16;

// The text as one line of at most `zeichen` code points: control characters,
// line and paragraph separators and bidirectional formatting characters
// become blanks, and a base character keeps at most MARKEN_JE_ZEICHEN
// combining marks. Tk shows control characters as boxes or line breaks.
std::string einzeilig(std::string_view text, std::size_t zeichen);

// The same for a label that wraps: line breaks stay, up to `zeilen` lines;
// the text ends before the break that would start one more.
std::string fuer_label(std::string_view text, std::size_t zeichen, std::size_t zeilen);

// Tk lays out a logical line of a text widget as a whole, and the cost grows
// faster than its length: a line of 10,000 characters takes about 6 ms, one
// of 100,000 about 180 ms, while ten million characters in lines of 2,000 go
// in within 20 ms. Each line break costs about a microsecond.
inline constexpr std::size_t TEXTFELD_ZEILE = 2000;

// The text for a read-only text widget: at most `zeichen` code points and at
// most `zeilen` lines; a line longer than TEXTFELD_ZEILE is broken, at its last
// blank within the final tenth where there is one (so the break looks like a
// wrap), else exactly there. What the widget shows is thereby bounded; the
// whole text stays with the caller.
std::string fuer_textfeld(std::string_view text, std::size_t zeichen, std::size_t zeilen);

// praefix + kern + suffix when `passt` accepts it; otherwise the kern loses
// code points from its middle, marked by "…", until the whole fits (a file
// name keeps its start and its extension). When not even an empty kern fits,
// the shortest form (praefix + "…" + suffix) comes back; an empty kern stays empty.
std::string in_der_mitte_kuerzen(std::string_view praefix, std::string_view kern, std::string_view suffix,
                                 const std::function<bool(std::string_view)>& passt);

}  // namespace tandrel
