#pragma once

// The languages of the interface texts. A concrete language's value is also the column of its text in a row of
// the localization table (after the id).
enum class LanguageType { Auto = -1, Chinese = 0, English = 1, Thai = 2 };
