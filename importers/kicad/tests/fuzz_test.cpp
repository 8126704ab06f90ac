// Random and damaged input reaches the board reader: it reports a format error or reads a board,
// and never crashes or reads out of bounds (run under the sanitizers in CI).
#include <gtest/gtest.h>

#include <random>

#include "fixture.h"
#include "qor/importers/kicad.h"
#include "sexpr.h"

using namespace qor;

namespace {

// Only a FormatError is allowed to escape the reader. Any other exception fails the test, and the
// report is thrown away.
void feed(const std::string& text) {
    kicad::ImportReport report;
    try {
        kicad::readBoard(text, "fuzz", report);
    } catch (const kicad::FormatError&) {
    }
}

TEST(KicadFuzz, TruncatedBoards) {
    const std::string board = kicad::testing::kBoard;
    // Prefixes of the fixture grow in steps of 7 characters, starting with the empty text, so most
    // of them end inside an open list or a string.
    for (size_t cut = 0; cut < board.size(); cut += 7) feed(board.substr(0, cut));
}

TEST(KicadFuzz, MutatedBoards) {
    const std::string board = kicad::testing::kBoard;
    const std::string alphabet = "()\" \n0123456789.-+eEatxyzcnpldr";
    // A fixed seed makes every run make the same edits, so a failure happens again when the test
    // is run again.
    std::mt19937 rng(20261211);
    for (int round = 0; round < 1500; ++round) {
        // Each round starts from a fresh copy of the board, so the damage does not build up over
        // the rounds.
        std::string text = board;
        // Between 1 and 6 edits are made: a character is replaced, up to 12 characters are erased,
        // or one character is inserted.
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0:
                    text[at] = alphabet[rng() % alphabet.size()];
                    break;
                case 1:
                    // erase stops at the end of the string when the count runs past it.
                    text.erase(at, 1 + rng() % 12);
                    break;
                default:
                    text.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
            }
            // The next edit takes a position modulo the text's size, so the text must never be
            // empty.
            if (text.empty()) text = "(";
        }
        feed(text);
    }
}

TEST(KicadFuzz, RandomExpressions) {
    std::mt19937 rng(7);
    const char* words[] = {
        "kicad_pcb", "version", "20211014", "footprint",     "pad",     "at",       "net",
        "segment",   "arc",     "start",    "mid",           "end",     "zone",     "polygon",
        "pts",       "xy",      "layer",    "\"Edge.Cuts\"", "gr_line", "gr_arc",   "gr_circle",
        "center",    "via",     "1",        "-2.5",          "0",       "\"F.Cu\"", "layers",
        "size",      "drill",   "angle",    "module",        "fp_line", "keepout"};
    for (int round = 0; round < 1500; ++round) {
        std::string text = "(kicad_pcb (version 20211014)";
        // depth counts the lists that are open, starting with kicad_pcb.
        int depth = 1;
        const int tokens = static_cast<int>(rng() % 200);
        for (int i = 0; i < tokens; ++i) {
            const auto r = rng() % 10;
            // An opening parenthesis has 3 chances in 10. A close has 2 in 10, but only when depth
            // is above 1, so the outer list is never closed early.
            if (r < 3)
                text += " (", ++depth;
            else if (r < 5 && depth > 1)
                text += ")", --depth;
            else
                text += std::string(" ") + words[rng() % std::size(words)];
        }
        // Closes every list still open. For example, three opens and one close leave depth 3, so
        // ")))" is added and the parentheses balance.
        text.append(static_cast<size_t>(depth), ')');
        feed(text);
    }
}

}  // namespace
