// The bodies of KovexEngine.TextGenerator's internal calls. The managed
// object keeps its native record in its field "m_Ptr".
#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct TextGenerator;

bool TextGeneratorInternalCallsEntered();
// Raises nothing: a null object, a class without the field and an object with no record yet all
// give null.
TextGenerator* TextGeneratorNativeRecord(ScriptingObjectPtr self);

// Has to come before Populate and the getters, which raise a null reference exception without a
// record.
void TextGenerator_CUSTOM_Init(ScriptingObjectPtr self);
void TextGenerator_CUSTOM_Dispose_cpp(ScriptingObjectPtr self);
// A null colour means opaque white. The result is false when font is null or wraps no Font.
bool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(
    ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font, const ColorRGBAf* colour, int fontSize,
    float scaleFactor, float lineSpacing, int style, bool richText, bool resizeTextForBestFit, int resizeTextMinSize,
    int resizeTextMaxSize, int verticalOverflow, int horizontalOverflow, bool updateBounds, int anchor, float extentsX,
    float extentsY, float pivotX, float pivotY, bool generateOutOfBounds, bool alignByGeometry);
void TextGenerator_CUSTOM_INTERNAL_get_rectExtents(ScriptingObjectPtr self, Rectf* extents);
int TextGenerator_Get_Custom_PropVertexCount(ScriptingObjectPtr self);
int TextGenerator_Get_Custom_PropLineCount(ScriptingObjectPtr self);
// This and the two calls below overwrite the list from its start and raise an argument exception
// when it is null.
void TextGenerator_CUSTOM_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list);
void TextGenerator_CUSTOM_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr list);
void TextGenerator_CUSTOM_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list);
