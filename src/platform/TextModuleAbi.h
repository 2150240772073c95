// What the module tavrix-text.so (TextModule.cpp) hands to tavrix-cli: the functions of the
// regular expressions' library (PCRE2) and of the Unicode library (libunistring) that the
// patterns call, and libunistring's two normal forms. The command line maps neither library at
// its start (both are a tenth of a one-file run's CPU): OpenedText.cpp, linked into the program,
// stands in for each function and calls through this table, loaded the first time a pattern
// calls one of them. Plain C pointers only across the dlopen boundary.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unictype.h>
#include <uninorm.h>
#include <unistr.h>

extern "C" {

struct TTextFunctions {
    decltype(&pcre2_code_free_8) CodeFree;
    decltype(&pcre2_compile_8) Compile;
    decltype(&pcre2_get_error_message_8) GetErrorMessage;
    decltype(&pcre2_get_ovector_pointer_8) GetOvectorPointer;
    decltype(&pcre2_jit_compile_8) JitCompile;
    decltype(&pcre2_jit_stack_assign_8) JitStackAssign;
    decltype(&pcre2_jit_stack_create_8) JitStackCreate;
    decltype(&pcre2_jit_stack_free_8) JitStackFree;
    decltype(&pcre2_match_8) Match;
    decltype(&pcre2_match_context_create_8) MatchContextCreate;
    decltype(&pcre2_match_context_free_8) MatchContextFree;
    decltype(&pcre2_match_data_create_from_pattern_8) MatchDataCreateFromPattern;
    decltype(&pcre2_match_data_free_8) MatchDataFree;
    decltype(&pcre2_pattern_info_8) PatternInfo;
    decltype(&pcre2_set_depth_limit_8) SetDepthLimit;
    decltype(&pcre2_set_match_limit_8) SetMatchLimit;
    decltype(&pcre2_substring_number_from_name_8) SubstringNumberFromName;
    decltype(&u8_check) Check;
    decltype(&u8_mbtoucr) MbToUcr;
    decltype(&u8_normalize) Normalize;
    decltype(&uc_combining_class) CombiningClass;
    decltype(&uc_is_general_category_withtable) IsGeneralCategoryWithTable;
    uninorm_t Nfc;
    uninorm_t Nfd;
};

// The module's table (the symbol that OpenedText.cpp looks up).
extern const TTextFunctions tavrix_text_functions;
}
