/*
 * Picks a store backend from the URL prefix and converts the statistics column between text and a
 * record's Best array.
 */
#include "server/store.h"

#include <charconv>

#include "server/request.h"

namespace zs {

std::unique_ptr<Store> OpenStore(const std::string& url, std::string& error) {
    // substr(7) strips "sqlite:", so "sqlite:scores.db" opens scores.db; PostgreSQL URLs are
    // passed whole.
    if (url.rfind("sqlite:", 0) == 0) return OpenSqliteStore(url.substr(7), error);
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return OpenPostgresStore(url, error);
    error = "unknown database URL (sqlite:PATH or postgresql://...): " + url;
    return nullptr;
}

std::string JoinStats(const wf::Scores& record) { return StatsText(record); }

// Fills Best[1] to Best[30]. The 30th field runs to the end of the text, so a 31st field leaves a
// "|" in it and fails, after the earlier entries are already written.
bool SplitStats(const std::string& text, wf::Scores& record) {
    size_t start = 0;
    for (int i = 1; i <= 30; ++i) {
        size_t end = text.find('|', start);
        if (i == 30) end = text.size();
        if (end == std::string::npos) return false;
        int32_t v = 0;
        auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, v);
        if (ec != std::errc() || ptr != text.data() + end) return false;
        record.Best[size_t(i)] = v;
        start = end + 1;
    }
    return true;
}

}  // namespace zs
