#pragma once
// What the computer behind the door says: three paragraphs each, the first with the word of
// its rule spelled by the letter tiles (POOL; with "p" and "l" swapped, LOOP).

namespace lidomere::intro {

inline constexpr const char* kNormalMessage =
    "Do you want the treasure?\n\nWould you like to play a game?\n\n1 Rule - DO NOT ENTER THE POOL.";
inline constexpr const char* kEndingMessage =
    "Oops, another typo. I meant 'DO NOT ENTER THE LOOP'\n\nMy bad.\n\nGoodbye.";
inline constexpr const char* kEggMessage = "Well done.\n\nYou win.\n\nGoodbye.";

}  // namespace lidomere::intro
