// The exported flat interface of libVarnholt: one QzWeb_ function per client operation.
// Every function answers its result (true/false, an id, a count); none throws into the host.
#pragma once

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#include <stdint.h>
#include <uchar.h>
#endif

#include "Varnholt/VarnholtExport.h"

#ifdef __cplusplus
extern "C" {
#endif

// Requests are declared here as the engine gains them. A request that works for a user takes
// the user id first and a reserved pointer second (pass null).

// Starts the engine when it is stopped (configuration, log, kernel session) and gives the user
// an empty part as its active document when it has none. False when the start failed.
VARNHOLT_API bool QzWeb_StartModeler(uint32_t user, void* reserved);
// Stops the whole engine, whatever the user: every document and user goes. True.
VARNHOLT_API bool QzWeb_StopModeler(uint32_t user, void* reserved);
// The channel number of this process; set it before the first start, which reads the
// channel's configuration lines.
VARNHOLT_API void QzWeb_SetChannelNo(uint32_t channel);
// The channel number last set; 0 when none was.
VARNHOLT_API int QzWeb_GetChannelNo(void);
// Asks for the Corvid modeller whatever the configuration says; read by the first start. True.
VARNHOLT_API bool QzWeb_SetLoadByViZAD(bool flag);

// Writes the view files of the user's active document: "model.js" and "geom.bin" in the
// folder "0" of the directory (UTF-8; a relative one is taken below the folder the engine
// started in; made when missing) and "Configurations.json" in the directory itself. True
// without writing for a null or empty directory; false without an active document or when a
// file cannot be written, the files of an earlier refresh then left whole.
VARNHOLT_API bool QzWeb_Update3DViewData(uint32_t user, void* reserved, const char* directory);

// ---- Documents ----
// File names and identifiers are UTF-8 and used as given: never lower-cased, a relative path
// taken from the host's current directory. A null name, or one that is not valid UTF-8, fails
// as the request's failure does. Parts are read and written as ".qzdoc" (and STEP under the
// Corvid modellers); kernel part files and assemblies are refused for now.

// Finds the open document whose identifier (else, with a null or empty identifier, whose file
// name) equals the key ignoring case, or opens the file into a new document with that
// identifier; makes it the user's active document (the cooperating channel's too) and writes
// its view files into the directory (none for a null directory). The document type (1 part,
// 2 assembly), or 0 when the file cannot be opened.
VARNHOLT_API int QzWeb_OpenFile(uint32_t user, void* reserved, const char* fileName,
                                const char* identifier, const char* directory);
// Saves the user's active document into the file, embedding every document it uses (save
// model 2). False without an active document or when the file cannot be written; a file that
// was there is then left as it was.
VARNHOLT_API bool QzWeb_SaveFile(uint32_t user, void* reserved, const char* fileName);
// As QzWeb_SaveFile with the given save model (1 embeds unsaved documents, 2 all, 3 refers
// to them all).
VARNHOLT_API bool QzWeb_SaveFileWithModel(uint32_t user, void* reserved, const char* fileName,
                                          uint32_t saveModel);
// Makes a new part (type 1) with a generated name, makes it the user's active document (the
// cooperating channel's too) and writes its view files into the directory. The name is written
// into `name` (may be null) as UTF-16: char16_t, not wchar_t, which is 4 bytes on Linux. The
// buffer holds 128 code units: at most 127 of the name, then zeros to the end. Answers the
// document's id, or 0 for any other type (assembly documents, type 2, are not available yet),
// the buffer then left untouched.
VARNHOLT_API int64_t QzWeb_MakeNewDocument(uint32_t user, void* reserved, int type, char16_t* name,
                                           const char* directory);
// The unit in which the active document reads the lengths of later requests: "m", "dm", "cm",
// "mm", "km", "In" or "Ft", in any case. Existing geometry is not rescaled and nothing is
// added to the undo list. False for another name or without an active document.
VARNHOLT_API bool QzWeb_SetDocumentLengthUnit(uint32_t user, void* reserved, const char* unit);

// ---- Tests of the binding ----
// Writes 1, 2, ..., count into values; nothing for a count below 1. True, except for a null
// array with a count above 0. Takes no lock.
VARNHOLT_API bool QzWeb_TestGetDoubleValues(int count, double* values);
// The number 31. Takes no lock.
VARNHOLT_API int QzWeb_TestGetDoubleNumber(void);

#ifdef __cplusplus
}
#endif
