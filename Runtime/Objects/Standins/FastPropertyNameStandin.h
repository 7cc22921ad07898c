// Stand-in for the shader property-name table: names interned once into
// integer IDs, counted from 0 in order of first use. The shader subsystem's
// table replaces this file.
#pragma once

struct FastPropertyName
{
    int index = -1;

    // Interns the name when new.
    void Init(const char* name);
};
