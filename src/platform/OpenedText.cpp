// Stands in tavrix-cli for the functions of PCRE2 and libunistring that the patterns call: each
// calls the same function of the module tavrix-text.so (TextModuleAbi.h), which is loaded the
// first time one of them is called. So a run without the extended mode's regular expressions and
// Unicode forms maps neither library. Linked into tavrix-cli alone, which then links neither
// library itself (--as-needed); the window and the tests link both as they are. A function of
// either library that the patterns come to call needs its stand-in here and its place in the
// table; otherwise tavrix-cli links the library again (the test cli_opened_text says so).
#include <cstdio>
#include <cstdlib>

#include "Metadata.h"
#include "TextModuleAbi.h"

// The two normal forms that the patterns name (UNINORM_NFC, UNINORM_NFD): objects of the
// program's own, which stand for the module's.
struct unicode_normalization_form {
    char Unused;
};
extern "C" const unicode_normalization_form uninorm_nfc{};
extern "C" const unicode_normalization_form uninorm_nfd{};

namespace {

const TTextFunctions& Text() {
    static const TTextFunctions* const table = [] {
        const auto* functions = static_cast<const TTextFunctions*>(tavrix::TextFunctionsModule());
        if (functions == nullptr) {
            // The program cannot go on without them; nothing has been renamed by a call here.
            std::fputs(
                "tavrix-cli: cannot load its module tavrix-text.so (PCRE2 and libunistring): "
                "the installation is incomplete\n",
                stderr);
            std::_Exit(127);
        }
        return functions;
    }();
    return *table;
}

uninorm_t FormOfModule(uninorm_t Form) {
    if (Form == &uninorm_nfc) return Text().Nfc;
    if (Form == &uninorm_nfd) return Text().Nfd;
    return Form;
}

}  // namespace

extern "C" {

void pcre2_code_free(pcre2_code* Code) {
    Text().CodeFree(Code);
}
pcre2_code* pcre2_compile(PCRE2_SPTR Pattern, PCRE2_SIZE Length, uint32_t Options, int* Error,
                          PCRE2_SIZE* Offset, pcre2_compile_context* Context) {
    return Text().Compile(Pattern, Length, Options, Error, Offset, Context);
}
int pcre2_get_error_message(int Error, PCRE2_UCHAR* Buffer, PCRE2_SIZE Size) {
    return Text().GetErrorMessage(Error, Buffer, Size);
}
PCRE2_SIZE* pcre2_get_ovector_pointer(pcre2_match_data* Data) {
    return Text().GetOvectorPointer(Data);
}
int pcre2_jit_compile(pcre2_code* Code, uint32_t Options) {
    return Text().JitCompile(Code, Options);
}
void pcre2_jit_stack_assign(pcre2_match_context* Context, pcre2_jit_callback Callback, void* Data) {
    Text().JitStackAssign(Context, Callback, Data);
}
pcre2_jit_stack* pcre2_jit_stack_create(PCRE2_SIZE Start, PCRE2_SIZE Max,
                                        pcre2_general_context* Context) {
    return Text().JitStackCreate(Start, Max, Context);
}
void pcre2_jit_stack_free(pcre2_jit_stack* Stack) {
    Text().JitStackFree(Stack);
}
int pcre2_match(const pcre2_code* Code, PCRE2_SPTR Subject, PCRE2_SIZE Length, PCRE2_SIZE Start,
                uint32_t Options, pcre2_match_data* Data, pcre2_match_context* Context) {
    return Text().Match(Code, Subject, Length, Start, Options, Data, Context);
}
pcre2_match_context* pcre2_match_context_create(pcre2_general_context* Context) {
    return Text().MatchContextCreate(Context);
}
void pcre2_match_context_free(pcre2_match_context* Context) {
    Text().MatchContextFree(Context);
}
pcre2_match_data* pcre2_match_data_create_from_pattern(const pcre2_code* Code,
                                                       pcre2_general_context* Context) {
    return Text().MatchDataCreateFromPattern(Code, Context);
}
void pcre2_match_data_free(pcre2_match_data* Data) {
    Text().MatchDataFree(Data);
}
int pcre2_pattern_info(const pcre2_code* Code, uint32_t What, void* Where) {
    return Text().PatternInfo(Code, What, Where);
}
int pcre2_set_depth_limit(pcre2_match_context* Context, uint32_t Limit) {
    return Text().SetDepthLimit(Context, Limit);
}
int pcre2_set_match_limit(pcre2_match_context* Context, uint32_t Limit) {
    return Text().SetMatchLimit(Context, Limit);
}
int pcre2_substring_number_from_name(const pcre2_code* Code, PCRE2_SPTR Name) {
    return Text().SubstringNumberFromName(Code, Name);
}

const uint8_t* u8_check(const uint8_t* S, size_t N) {
    return Text().Check(S, N);
}
int u8_mbtoucr(ucs4_t* C, const uint8_t* S, size_t N) {
    return Text().MbToUcr(C, S, N);
}
uint8_t* u8_normalize(uninorm_t Form, const uint8_t* S, size_t N, uint8_t* Result, size_t* Length) {
    return Text().Normalize(FormOfModule(Form), S, N, Result, Length);
}
int uc_combining_class(ucs4_t C) {
    return Text().CombiningClass(C);
}
bool uc_is_general_category_withtable(ucs4_t C, uint32_t Mask) {
    return Text().IsGeneralCategoryWithTable(C, Mask);
}
}
