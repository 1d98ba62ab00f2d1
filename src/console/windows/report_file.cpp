/*
 * Saves a report to a newly created file whose access list names only the current user, and lists
 * the folders to try. save_report builds the security descriptor first, then tries numbered names
 * until one is free, writes the bytes and closes the file. A failure gives back the path and a
 * Windows error code, which save_error_text turns into words; a file that was created but not
 * completely written is deleted again.
 */
#include "console/saved_report.h"

#include <string>

#include <windows.h>

#include <sddl.h>

#include "console/windows/wide_text.h"

namespace {

// A security descriptor whose list grants the current user alone full access, and is
// not widened by what the folder passes on.
class OwnerOnly {
  public:
    // Leaves descriptor_ null when the user's SID or the descriptor cannot be had; save_report
    // then creates no file.
    OwnerOnly() {
        const std::wstring sid = user_sid();
        if (sid.empty()) return;
        // D: opens the access list, P blocks inherited entries, and the one entry allows (A) full
        // file access (FA). For the SID S-1-5-18 the string is D:P(A;;FA;;;S-1-5-18).
        const std::wstring sddl = L"D:P(A;;FA;;;" + sid + L")";
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                               &descriptor_, nullptr);
    }
    ~OwnerOnly() {
        if (descriptor_) ::LocalFree(descriptor_);
    }
    OwnerOnly(const OwnerOnly&) = delete;
    OwnerOnly& operator=(const OwnerOnly&) = delete;

    PSECURITY_DESCRIPTOR get() const { return descriptor_; }

  private:
    static std::wstring user_sid() {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        // TOKEN_USER is followed by the SID it points to, in this same buffer, so the buffer has
        // to outlive the conversion to text.
        std::string buffer(size, '\0');
        std::wstring text;
        if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
            const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
            wchar_t* sid = nullptr;
            if (::ConvertSidToStringSidW(user->User.Sid, &sid)) {
                text = sid;
                ::LocalFree(sid);
            }
        }
        ::CloseHandle(token);
        return text;
    }

    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // The cap of 0x40000000 bytes keeps the size within a DWORD; larger reports take several
        // rounds.
        const auto chunk =
            static_cast<DWORD>(bytes.size() > 0x40000000 ? 0x40000000 : bytes.size());
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

SavedCopy save_report(std::string_view bytes, const std::string& directory, std::time_t when) {
    SavedCopy copy;
    const OwnerOnly owner_only;
    if (!owner_only.get()) {
        copy.path = report_file_name(when, 1);
        copy.error = static_cast<int>(::GetLastError());
        return copy;
    }
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), owner_only.get(), FALSE};
    // An empty directory gives a bare file name, which Windows resolves against the current
    // folder.
    const std::string prefix = directory.empty() ? "" : directory + "\\";
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int choice = 1; choice <= MAX_REPORT_NAMES && file == INVALID_HANDLE_VALUE; ++choice) {
        copy.path = prefix + report_file_name(when, choice);
        // CREATE_NEW never opens what is there, a link included.
        file = ::CreateFileW(wide_text::from_utf8(copy.path).c_str(), GENERIC_WRITE, 0, &security,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a taken name is worth another number: if choice 1 exists, choice 2 is tried, while
        // any other error ends the search.
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        copy.error = static_cast<int>(::GetLastError());
        return copy;
    }
    const bool written = write_all(file, bytes);
    // Kept now because CloseHandle may change the last error.
    const DWORD write_error = ::GetLastError();
    // CloseHandle stands first so that it runs even after a failed write; the file was opened
    // without sharing and could not be deleted while open.
    if (!::CloseHandle(file) || !written) {
        copy.error = static_cast<int>(written ? ::GetLastError() : write_error);
        ::DeleteFileW(wide_text::from_utf8(copy.path).c_str());
        return copy;
    }
    copy.saved = true;
    return copy;
}

std::string save_error_text(int error) {
    return wide_text::error_text(static_cast<DWORD>(error));
}

std::vector<ReportFolder> report_folders() {
    std::vector<ReportFolder> folders{{std::string(CURRENT_FOLDER), ""}};
    const DWORD home_room = ::GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
    std::wstring home(home_room, L'\0');
    const DWORD home_size = ::GetEnvironmentVariableW(L"USERPROFILE", home.data(), home_room);
    // The first call counts the terminating null and the second does not, so a value of 9
    // characters gives 10 and then 9. An unset variable gives 0, and one that has grown in between
    // gives a size that no longer fits; both leave the folder out.
    if (home_size > 0 && home_size < home_room) {
        home.resize(home_size);
        folders.push_back({std::string(HOME_FOLDER), wide_text::to_utf8(home)});
    }
    // The TMP or TEMP folder, or the profile's or the system's own.
    std::wstring temporary(MAX_PATH + 1, L'\0');
    const DWORD temporary_size =
        ::GetTempPathW(static_cast<DWORD>(temporary.size()), temporary.data());
    if (temporary_size > 0 && temporary_size < temporary.size()) {
        temporary.resize(temporary_size);
        if (temporary.size() > 1 && temporary.back() == L'\\') temporary.pop_back();
        folders.push_back({std::string(TEMPORARY_FOLDER), wide_text::to_utf8(temporary)});
    }
    return folders;
}
