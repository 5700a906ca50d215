// Generated from the program's definitions by egascene-catalogue; do not edit: run
// tools/generate-docs.

// The page's size in pixels (platform/graphics/page_size.h).
export const WIDTH = 640;
export const HEIGHT = 350;

// The modifier bits web_key_down takes (platform/web/browser_keys.h).
export const MODIFIER = Object.freeze({ shift: 1, ctrl: 2, alt: 4, altGraph: 8, meta: 16, repeat: 32 });

// The bits web_key_down answers with (platform/web/browser_keys.h).
export const KEY_RESULT = Object.freeze({ keepFromBrowser: 1, toggleOverlay: 2, beep: 4, studyKey: 8 });
