// The managed VertexHelper's native helper, for the mesh effects' bodies.
#pragma once

#include "scripts/ui/UIObjects.h"
#include "scripts/ui/VertexHelper.h"

namespace KovexEngine::UI
{
// NullReferenceException for a null or disposed helper.
VertexHelper& NativeVertexHelper(VertexHelperObject* self);

// One managed helper over a native helper a graphic fills, for the length
// of a script's call (no copy): the script's calls reach that helper, and
// once the loan ends (or the script disposes it) they raise
// NullReferenceException; the native helper is never freed through it.
class LentVertexHelper
{
public:
    explicit LentVertexHelper(VertexHelper& native);
    ~LentVertexHelper();
    LentVertexHelper(const LentVertexHelper&) = delete;
    LentVertexHelper& operator=(const LentVertexHelper&) = delete;
    VertexHelperObject* object() const { return m_Object; }

private:
    VertexHelperObject* m_Object;
    void* m_Before; // a loan this one is nested in, given back at its end
};
}
