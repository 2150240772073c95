#include "Outcome.h"

#include "platform/Messages.h"
#include "platform/Path.h"

namespace tavrix {

namespace {

class RefusalCategoryImpl final : public std::error_category {
  public:
    const char* name() const noexcept override { return "tavrix.refusal"; }
    std::string message(int Value) const override {
        switch (static_cast<TRefusal>(Value)) {
            case TRefusal::EmptyName:
                return N_("the new name is empty");
            case TRefusal::DotName:
                return N_("the new name is \".\" or \"..\"");
            case TRefusal::Separator:
                return N_("the new name contains \"/\"");
            case TRefusal::Nul:
                return N_("the new name contains a NUL byte");
            case TRefusal::OldNameTaken:
                return N_("an entry with the old name exists again");
            case TRefusal::EntryGone:
                return N_("the renamed entry is no longer there");
            case TRefusal::FolderGone:
                return N_("its folder cannot be opened any more");
            case TRefusal::NoCaptureDate:
                return N_("it has no capture date");
            case TRefusal::NoModifiedTime:
                return N_("its modification time cannot be read");
        }
        return N_("the new name is refused");
    }
};

}  // namespace

const std::error_category& RefusalCategory() {
    static const RefusalCategoryImpl category;
    return category;
}

std::error_code make_error_code(TRefusal Refusal) {
    return {static_cast<int>(Refusal), RefusalCategory()};
}

std::error_code CheckNewName(const std::string& NewName) {
    if (NewName.empty()) return TRefusal::EmptyName;
    if (IsDotOrDotDot(NewName)) return TRefusal::DotName;
    if (NewName.find('/') != std::string::npos) return TRefusal::Separator;
    if (NewName.find('\0') != std::string::npos) return TRefusal::Nul;
    return {};
}

std::string RefusalReason(const std::error_code& Reason) {
    if (Reason == std::errc::file_exists) return N_("an entry with the new name already exists");
    return Reason.message();
}

std::string TEntryOutcome::OldPath() const {
    std::string path;
    path.reserve(Directory.size() + Name.size());
    return path.append(Directory).append(Name);
}

}  // namespace tavrix
