// KovexEngine.WWW, KovexEngine.WWWForm and KovexEngine.WWWTextEncoder: a
// script's handle on one of the engine's web requests, the body and headers
// of a form to post, and the percent and quoted-printable encoders the form
// uses.
//
// WWW keeps the engine's request in m_Ptr from its constructor until Dispose
// (which also cancels the transfer) or its finaliser (which does not). A
// coroutine waits for the request by yielding the WWW.
//
// The form has no members to add fields in this system: its lists are
// filled in place (m_FieldNames, m_FormData, m_FileNames with null for a
// plain field, m_Types), and m_Boundary holds the multipart boundary.
#pragma once

#include "platform/zarvik/Collections.h"
#include "platform/zarvik/Text.h"
#include "scripts/engine/Rendering.h"

namespace KovexEngine
{
struct WWW : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

struct WWWForm : ZarvikObject
{
    zarvik::ByteArrayList* m_FormData;
    zarvik::StringList* m_FieldNames;
    zarvik::StringList* m_FileNames;
    zarvik::StringList* m_Types;
    ZarvikArray* m_Boundary;
    bool m_ContainsFiles;
    static inline ZarvikClass* zarvik_class;
};

void WWW_ctor(WWW* self, ZarvikString* url, const ZarvikMethod*);
void WWW_ctor_form(WWW* self, ZarvikString* url, WWWForm* form, const ZarvikMethod*);
void WWW_Dispose(WWW* self, const ZarvikMethod*);
void WWW_Finalize(WWW* self, const ZarvikMethod*);
ZarvikArray* WWW_get_bytes(WWW* self, const ZarvikMethod*);
ZarvikString* WWW_get_error(WWW* self, const ZarvikMethod*);
// The downloaded image as a new texture (a placeholder while the download
// runs); non-readable when asked.
Texture2D* WWW_get_texture(WWW* self, const ZarvikMethod*);
Texture2D* WWW_GetTexture(WWW* self, bool markNonReadable, const ZarvikMethod*);
zarvik::Encoding* WWW_get_DefaultEncoding(ZarvikObject*, const ZarvikMethod*);

zarvik::StringDictionary* WWWForm_get_headers(WWWForm* self, const ZarvikMethod*);
ZarvikArray* WWWForm_get_data(WWWForm* self, const ZarvikMethod*);
ZarvikArray* WWWForm_FlattenHeaders(ZarvikObject*, zarvik::StringDictionary* headers, const ZarvikMethod*);

ZarvikArray* WWWTextEncoder_URLEncode(ZarvikObject*, ZarvikArray* toEncode, const ZarvikMethod*);
ZarvikString* WWWTextEncoder_QPEncode(ZarvikObject*, ZarvikString* toEncode, zarvik::Encoding* encoding,
                                      const ZarvikMethod*);
ZarvikArray* WWWTextEncoder_Encode(ZarvikObject*, ZarvikArray* input, uint8_t escapeChar, uint8_t space,
                                   ZarvikArray* forbidden, bool quotedPrintableTable, const ZarvikMethod*);
bool WWWTextEncoder_SevenBitCleanText(ZarvikObject*, ZarvikString* text, zarvik::Encoding* encoding,
                                      const ZarvikMethod*);
bool WWWTextEncoder_SevenBitClean(ZarvikObject*, ZarvikArray* input, const ZarvikMethod*);
bool WWWTextEncoder_ByteArrayContains(ZarvikObject*, ZarvikArray* array, uint8_t b, const ZarvikMethod*);
ZarvikArray* WWWTextEncoder_Byte2Hex(ZarvikObject*, uint8_t b, ZarvikArray* hexChars, const ZarvikMethod*);

// The encoder's tables as its static constructor made them.
struct WWWTextEncoderTables
{
    ZarvikArray* qpHexChars;
    ZarvikArray* urlHexChars;
    uint8_t urlEscapeChar;
    uint8_t urlSpace;
    ZarvikArray* urlForbidden;
    uint8_t qpEscapeChar;
    uint8_t qpSpace;
    ZarvikArray* qpForbidden;
};
const WWWTextEncoderTables& WWWTextEncoder_Tables();

void RegisterWWW(ZarvikImage* image);
}
