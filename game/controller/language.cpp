// The game's fixed texts in English or Dutch, chosen once at start-up from
// debug mode and the system locale (code/controller.def).
#include "game/identity/identity.h"

using gs::Val;

// Debug mode keeps English; otherwise a Dutch language (or region) gives
// Dutch. The locale is only read: the process locale stays "C".
GS_SCRIPT(load_translation) {
    // Debug mode outranks the locale: the early return keeps English even on a Dutch system.
    if (F.g(v::debug)) {
        F.call(bi::show_debug_message, "Switching to default language because of debug mode");
        F.script(krl_Script_translation_default);
        return;
    }
    // The language code is lowercased before the test, so "NL" and "nl" both match; a Dutch
    // language gives Dutch whatever the region.
    if (F.call(bi::string_lower, F.call(bi::os_get_language)) == Val("nl")) {
        F.script(krl_Script_translation_dutch);
        return;
    }
    // The region is read only when the language is not Dutch; both the two-letter and three-letter
    // codes count, so an English language in region "NLD" still gives Dutch.
    const Val region = F.call(bi::string_lower, F.call(bi::os_get_region));
    if (region == Val("nl") || region == Val("nld"))
        F.script(krl_Script_translation_dutch);
    else
        F.script(krl_Script_translation_default);
}

// Both translation scripts set the same seventeen text globals, so either one replaces every text
// the other wrote.
GS_SCRIPT(translation_default) {
    F.g(v::l_languagename) = "English";
    F.g(v::l_warningheader) = "PHOTOSENSITIVE EPILEPSY WARNING";
    // The adjacent string literals are joined by the compiler into one warning text.
    F.g(v::l_warning) =
        "This game features optical illusions, repeated patterns and high contrast images. Stop playing if you "
        "start feeling dizzy or sick.";
    F.g(v::l_gameby) = "A game by the Quevora team";
    F.g(v::l_madewith) = "Made with";
    F.g(v::l_illusionresearchers) = "Illusions";
    F.g(v::l_fonts) = "Fonts";
    F.g(v::l_audio) = "Audio";
    F.g(v::l_scripts) = "Development Tools & Assets";
    F.g(v::l_translators) = "Translations";
    F.g(v::l_specialthanks) = "Special thanks";
    F.g(v::l_andyou) = "...and you!";
    F.g(v::l_thxforplaying) = "Thanks for playing!";
    F.g(v::l_side_a) = "To the A-side";
    F.g(v::l_side_b) = "To the B-side";
    F.g(v::l_keymap_default) = "Reset to default";
    F.g(v::l_hold_button) = "(hold to activate)";
}

// Keep this key list in step with translation_default: a global set in only one of them would keep
// its earlier value, or have none, under the other language.
GS_SCRIPT(translation_dutch) {
    F.g(v::l_languagename) = "Nederlands";
    F.g(v::l_warningheader) = "EPILEPSIEWAARSCHUWING";
    F.g(v::l_warning) =
        "Deze game bevat optische illusies, herhalende patronen, en afbeeldingen met hoog contrast. Stop met "
        "spelen als jij je ziek of misselijk begint te voelen.";
    F.g(v::l_gameby) = "Een game van het Quevora-team";
    F.g(v::l_madewith) = "Gemaakt met";
    F.g(v::l_illusionresearchers) = "Illusies";
    F.g(v::l_fonts) = "Lettertypes";
    F.g(v::l_audio) = "Audio";
    F.g(v::l_scripts) = "Ontwikkelingstools & hulpmiddelen";
    F.g(v::l_translators) = "Vertalingen";
    F.g(v::l_specialthanks) = "Speciaal dankwoord";
    F.g(v::l_andyou) = "...en jij!";
    F.g(v::l_thxforplaying) = "Bedankt voor het spelen!";
    F.g(v::l_side_a) = "Naar de A-zijde";
    F.g(v::l_side_b) = "Naar de B-zijde";
    F.g(v::l_keymap_default) = "Standaardinstellingen herstellen";
    F.g(v::l_hold_button) = "(ingedrukt houden)";
}
