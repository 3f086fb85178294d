// The modelling library's own functions: modeller type, the Corvid modeller stand-ins,
// graphic output callbacks, the call journal and the default part-stream switch.
#pragma once

extern "C" {

// The library's own modeller numbering, not the engine's configuration: 0 (the default) is the
// PK modeller, 1 the Corvid modeller; the engine selects 1 for both Corvid configurations and
// adds EnableCorvidCloud for the cloud one. Both run on this one layer.
void SetQzModelType(int type);
int GetQzModelType();
int IsQzModelTypeCorvid();  // non-zero after SetQzModelType(1)
void EnableCorvidCloud();
int IsCorvidCloudEnabled();

typedef bool (*CVGMLogWriter_f)(const char* text, bool new_entry, bool end_line);
// Keeps the log writer; messages of the modeller (none today) go through it. Non-zero: made.
int CVGMCreateCorvidModeller(CVGMLogWriter_f writer);
void CVGMRegisterGraphicOutputCallbacks(void* callbacks);

// Opens (appends to) the text journal at the UTF-16 path: one line per PK call with its main
// arguments and error code. Non-zero on success; a null or empty path closes the journal.
int InitializeQzModelLog(const char16_t* path);
void CloseQzModelLog();

int CVGMGetUseDefaultModelCmtFileIOCallback();
void CVGMSetUseDefaultModelCmtFileIOCallback(int use_default);

}  // extern "C"
