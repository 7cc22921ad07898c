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

// The members of WWW, the form and the encoder (their .bindings tables).
// The downloaded image is a new texture (a placeholder while the download
// runs), non-readable when asked.
#include "scripts/engine/WWW.bindings.h"
#include "scripts/engine/WWWForm.bindings.h"
#include "scripts/engine/WWWTextEncoder.bindings.h"
