// Script components with "OnRenderImage" as image filters: enabled on a
// GameObject with a camera, they join that camera's filter chain; their
// method's "ImageEffectTransformsToLDR" and "ImageEffectOpaque" attributes
// choose the filter's kind.
#pragma once

void InstallScriptImageFilters();
