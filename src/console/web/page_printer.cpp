#include "console/web/page_printer.h"

#include "console/saved_report.h"
#include "console/web/page.h"

std::string PagePrinter::finish(const SpoolWatch& /*watch*/) {
    const std::string job = take_page();
    if (job.empty()) return "";
    page::offer_copy(job, report_file_name(settings().clock(), 1));
    return "";
}

// A page has no folders of its own: the browser saves the offered file where its user says.
std::vector<ReportFolder> report_folders() {
    return {};
}
