/*
 * Hands the kept page to the default printer as one spooler job and falls back to a file when that
 * fails. finish takes the page and passes it to print, which finds the printer, chooses a data
 * type, encodes the page for it and makes the spooler calls in their required order: open, start
 * document, start page, write, end page, end document. Failure travels back as text, an empty
 * string meaning success, and any other text makes finish save a copy.
 */
#include "console/windows/print_spooler.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <windows.h>

#include <winspool.h>

#include "console/printer_page.h"
#include "console/saved_report.h"
#include "console/windows/wide_text.h"

namespace {

// Owns one open printer and closes it on every way out of print. A null handle means the open
// failed, so get() has to be tested before the handle is used.
class PrinterHandle {
  public:
    explicit PrinterHandle(const std::wstring& name) {
        if (!::OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &handle_, nullptr))
            handle_ = nullptr;
    }
    ~PrinterHandle() {
        if (handle_) ::ClosePrinter(handle_);
    }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;

    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_ = nullptr;
};

// Reads the thread's last error, so it has to run before another Windows call can replace it.
std::string failed(const std::string& what) {
    return what + " (" + wide_text::error_text(::GetLastError()) + ")";
}

std::optional<std::wstring> default_printer() {
    DWORD size = 0;
    ::GetDefaultPrinterW(nullptr, &size);
    // The first call only asks for the room needed, in characters with the terminating null: a
    // name of 5 letters gives 6, and the resize below cuts the string back to 5.
    if (size == 0) return std::nullopt;
    std::wstring name(size, L'\0');
    if (!::GetDefaultPrinterW(name.data(), &size)) return std::nullopt;
    name.resize(size > 0 ? size - 1 : 0);
    return name;
}

// The data types the printer's print processor takes; where it cannot list them (Wine's
// cannot), the printer's own default one.
std::vector<std::wstring> data_types(HANDLE printer) {
    DWORD size = 0;
    ::GetPrinterW(printer, 2, nullptr, 0, &size);
    // The structure's string pointers lead into this same buffer, so it has to live as long as
    // details is used.
    std::vector<BYTE> info(size);
    if (size == 0 || !::GetPrinterW(printer, 2, info.data(), size, &size)) return {};
    const auto* details = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    std::vector<std::wstring> types;
    DWORD needed = 0;
    DWORD count = 0;
    if (details->pPrintProcessor) {
        ::EnumPrintProcessorDatatypesW(nullptr, details->pPrintProcessor, 1, nullptr, 0, &needed,
                                       &count);
    }
    std::vector<BYTE> list(needed);
    if (needed > 0 && ::EnumPrintProcessorDatatypesW(nullptr, details->pPrintProcessor, 1,
                                                     list.data(), needed, &needed, &count)) {
        const auto* entries = reinterpret_cast<const DATATYPES_INFO_1W*>(list.data());
        for (DWORD i = 0; i < count; ++i)
            types.emplace_back(entries[i].pName);
    }
    // Reached with an empty list when there is no print processor name or the listing failed or
    // found nothing.
    if (types.empty() && details->pDatatype) types.emplace_back(details->pDatatype);
    return types;
}

// TEXT is read in the system's ANSI code page; RAW goes to the printer as it is, and a
// printer that takes plain text takes the PC's own code page 437.
std::string encoded(const std::string& page, const std::wstring& type) {
    if (type == L"RAW") return raw_page(page);
    // The end of a TEXT document ends its page: the closing form feed and line end would
    // only start a blank one.
    std::string_view text = page;
    // A page ending in "total\n\f\n" is cut to "total"; line ends and form feeds further up stay.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\f'))
        text.remove_suffix(1);
    const std::wstring wide = wide_text::from_utf8(with_crlf(text));
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

// On false the document is still open, and ending or aborting it is left to print.
bool write_page(HANDLE printer, const std::string& bytes) {
    if (!::StartPagePrinter(printer)) return false;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        DWORD written = 0;
        if (!::WritePrinter(printer, const_cast<char*>(rest.data()),
                            static_cast<DWORD>(rest.size()), &written) ||
            written == 0) {
            return false;
        }
        // The spooler may take fewer bytes than offered, so the next round starts after those it
        // took.
        rest.remove_prefix(written);
    }
    return ::EndPagePrinter(printer) != FALSE;
}

}  // namespace

std::string WindowsPrinter::finish(const SpoolWatch& /*watch*/) {
    const std::string job = take_page();
    if (job.empty()) return "";
    const std::string failure = print(job);
    if (failure.empty()) return "";

    const SavedReport report = save_in_first_folder(settings().charset.from_utf8(job),
                                                    settings().folders, settings().clock());
    // When no folder took the copy either, the page is handed on here so that it is not lost with
    // job.
    if (!report.saved) keep_unsaved(job);
    return failure + "; " + report.said;
}

std::string WindowsPrinter::print(const std::string& page) const {
    const std::optional<std::wstring> name = default_printer();
    if (!name) return "no default printer is set";
    const std::string shown = "the printer \"" + wide_text::to_utf8(*name) + "\"";
    const PrinterHandle printer(*name);
    if (!printer.get()) return failed(shown + " could not be opened");

    const std::vector<std::wstring> taken = data_types(printer.get());
    std::wstring type;
    // The order is the preference: a printer offering both gets TEXT, one offering only RAW gets
    // RAW, and one offering neither leaves type empty.
    for (const wchar_t* candidate : {L"TEXT", L"RAW"}) {
        if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) continue;
        type = candidate;
        break;
    }
    if (type.empty()) return shown + " takes no plain text";

    // The document structure wants writable pointers and copies nothing itself, so title and type
    // are named strings that outlive the call.
    std::wstring title = wide_text::from_utf8(JOB_TITLE);
    DOC_INFO_1W document{title.data(), nullptr, type.data()};
    if (::StartDocPrinterW(printer.get(), 1, reinterpret_cast<BYTE*>(&document)) == 0) {
        return failed(shown + " did not take the page");
    }
    if (!write_page(printer.get(), encoded(page, type))) {
        // The message is built before AbortPrinter, which could change the last error it reports.
        const std::string error = failed(shown + " did not take the page");
        ::AbortPrinter(printer.get());
        return error;
    }
    if (!::EndDocPrinter(printer.get())) return failed(shown + " did not take the page");
    return "";
}
