// The library's one log: opening it under the process's name, the line writers, and the
// helpers that give log lines their shapes. Logging never fails a caller.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzFormatString.h"

#include <string>

class zRLogger;

// The process-wide logger, made unopened at load and never closed by the library.
VARNHOLT_API zRLogger& QzProcessLogger();

// The base name of the log (and of the kernel journal): "Quillon", then "_" and the process
// id once the logger has been opened without a name.
VARNHOLT_API std::string QzLogName();

// Opens the logger unless it is open already. A non-null name replaces the log name; a null
// one appends "_" and the process id to it. Answers whether the logger is open afterwards.
VARNHOLT_API bool OpenLogger(const char* name);

// Writes one piece of a log line: newEntry starts a new entry, endLine ends the line.
VARNHOLT_API bool gWriteLogLine(const char* text, bool newEntry, bool endLine);

// Level marks of messages: 0 info, 1 warning, 2 error; other levels have no mark.
VARNHOLT_API const char* QzLogLevelMark(int level);

// A whole line as it stands.
VARNHOLT_API bool LogLine(const std::string& text);
// A detail line of an operation: one tab, then the text.
VARNHOLT_API bool LogDetail(const std::string& text);
// A message: a tab, the level mark, then the text.
VARNHOLT_API bool LogMessage(int level, const std::string& text);
// Messages of the warning and of the error level.
VARNHOLT_API bool LogWarning(const std::string& text);
VARNHOLT_API bool LogError(const std::string& text);

// The opening of a block-logged request: a line with its name (a null name as empty), then "{".
VARNHOLT_API bool LogBlockBegin(const char* name);
// The closing line "}" of a block-logged request.
VARNHOLT_API bool LogBlockEnd();

// One line of an input list, written in two pieces: "\tCheck the input <label>: n = <n>: ",
// then every id followed by ", ". A null id reads as empty text; a null list (or a count
// below 1) leaves nothing after the first piece.
VARNHOLT_API bool LogInputIds(int n, const char* const* ids, const char* label);
