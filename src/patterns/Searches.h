// Forward and backward substring search, each in a case-sensitive form and one that compares
// through the case table, and replace-all.
//
// Positions are 1-based; 0 means "not found". Only characters 1..SourceLen of Source and
// 1..FindLen of Find take part.
//
// Arguments outside the callers' contract are made safe rather than trusted: SourceLen and FindLen
// are cut to the real lengths, a forward StartPos below 1 counts as 1 and a backward StartPos
// below 0 counts as 0. Nothing outside either string is ever read.
#pragma once

#include <cstdint>

#include "Text.h"

namespace tavrix {

// Smallest p >= StartPos with p + FindLen - 1 <= SourceLen where Source[p..] equals
// Find[1..FindLen]; 0 when FindLen < 1, SourceLen < FindLen or there is none.
int32_t SearchForward(const Text& Source, const Text& Find, int32_t SourceLen, int32_t FindLen,
                      int32_t StartPos);
int32_t SearchForwardNoCase(const Text& Source, const Text& Find, int32_t SourceLen,
                            int32_t FindLen, int32_t StartPos);

// Largest p <= StartPos where Source[p..] equals Find[1..FindLen]. A StartPos of 0, or one where
// FindLen characters no longer fit within SourceLen, starts from the last fitting position. The
// occurrence may extend beyond StartPos; only its start is bounded.
int32_t SearchBackward(const Text& Source, const Text& Find, int32_t SourceLen, int32_t FindLen,
                       int32_t StartPos);
int32_t SearchBackwardNoCase(const Text& Source, const Text& Find, int32_t SourceLen,
                             int32_t FindLen, int32_t StartPos);

// Every occurrence of Find in Source, left to right and never overlapping, replaced by Replace;
// inserted text is never scanned again. An empty Find replaces nothing.
Text ReplaceAll(const Text& Source, const Text& Find, const Text& Replace, bool CaseSensitive);

// Replace-all into Out (emptied first). Returns false, with Out empty, when Find does not occur.
bool ReplaceAllInto(Text& Out, TextView Source, TextView Find, TextView Replace,
                    bool CaseSensitive);

// Views, for callers that already hold pieces of a longer text.
int32_t SearchForward(TextView Source, TextView Find, int32_t SourceLen, int32_t FindLen,
                      int32_t StartPos, bool CaseSensitive);
int32_t SearchBackward(TextView Source, TextView Find, int32_t SourceLen, int32_t FindLen,
                       int32_t StartPos, bool CaseSensitive);

// The same on the bytes of ASCII texts, positions counting bytes; ignoring case folds a-z only.
// For ASCII texts they answer as the forms above do on the decoded texts.
int32_t SearchForward(std::string_view Source, std::string_view Find, int32_t SourceLen,
                      int32_t FindLen, int32_t StartPos, bool CaseSensitive);
int32_t SearchBackward(std::string_view Source, std::string_view Find, int32_t SourceLen,
                       int32_t FindLen, int32_t StartPos, bool CaseSensitive);

}  // namespace tavrix
