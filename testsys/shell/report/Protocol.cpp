/*
 * Fits comment lines to the page width and turns the list of protocol pages into one laid-out
 * report.
 */
#include "testsys/shell/report/Protocol.h"

bool ProtocolUnsaved = false;

std::vector<std::string> FitCommentLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const auto& line : lines) out.push_back(FitToWidth(line, kCommentWidth));
    return out;
}

TPreparedReport PrepareProtocol(const TReportPages& pages,
                                const std::function<void(int percent)>& progress) {
    // These pointers only borrow the pages: the list keeps ownership and must stay unchanged until
    // PrepareReports returns.
    std::vector<const TReport*> reports;
    reports.reserve(pages.size());
    for (const auto& p : pages) reports.push_back(p.get());
    return PrepareReports(reports, progress);
}
