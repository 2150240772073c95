// The module that holds PCRE2 and libunistring for tavrix-cli (tavrix-text.so; TextModuleAbi.h).
#include "TextModuleAbi.h"

// Entries are matched to the fields of TTextFunctions by position, so both lists must keep the
// same order. The compiler rejects a swap of entries with different types, but not one of the two
// limit setters or of the two normal forms.
extern "C" __attribute__((visibility("default"))) const TTextFunctions tavrix_text_functions = {
    &pcre2_code_free_8,
    &pcre2_compile_8,
    &pcre2_get_error_message_8,
    &pcre2_get_ovector_pointer_8,
    &pcre2_jit_compile_8,
    &pcre2_jit_stack_assign_8,
    &pcre2_jit_stack_create_8,
    &pcre2_jit_stack_free_8,
    &pcre2_match_8,
    &pcre2_match_context_create_8,
    &pcre2_match_context_free_8,
    &pcre2_match_data_create_from_pattern_8,
    &pcre2_match_data_free_8,
    &pcre2_pattern_info_8,
    &pcre2_set_depth_limit_8,
    &pcre2_set_match_limit_8,
    &pcre2_substring_number_from_name_8,
    &u8_check,
    &u8_mbtoucr,
    &u8_normalize,
    &uc_combining_class,
    &uc_is_general_category_withtable,
    UNINORM_NFC,
    UNINORM_NFD,
};
