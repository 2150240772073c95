// The journal of a run: what it set out to do, and every move, written before the move is made,
// so that any run can be taken back (see Undo.h), also one whose process was killed halfway.
//
// In three parts: the format (JournalFormat.h), the writer (JournalWriter.h) and the store
// (JournalStore.h).
#pragma once

#include "JournalFormat.h"
#include "JournalStore.h"
#include "JournalWriter.h"
