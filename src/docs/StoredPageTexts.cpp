#include "StoredPageTexts.h"

#include "HtmlText.h"

#include <sqlite3.h>

#include <new>

namespace {

// The SQL function lorebook_page_text(content): HtmlText of a page, as text.
void pageText(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto* html = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const int bytes = sqlite3_value_bytes(arguments[0]);
    if (!html) {
        sqlite3_result_text(context, "", 0, SQLITE_STATIC);
        return;
    }
    try {
        const QByteArray text = HtmlText::fromHtml({html, size_t(bytes)});
        sqlite3_result_text64(context, text.constData(), sqlite3_uint64(text.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

void StoredPageTexts::write(SQLite::Database& release) {
    sqlite3* handle = release.getHandle();
    const int registered = sqlite3_create_function_v2(
        handle, "lorebook_page_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
        nullptr, pageText, nullptr, nullptr, nullptr);
    if (registered != SQLITE_OK)
        throw SQLite::Exception(handle, registered);
    release.exec(createTable);
    // The rows the viewer searches pages of: those the children query gives for a root. Of an
    // id that repeats, the first such row's words are kept.
    release.exec("INSERT OR IGNORE INTO pagetext (node, text) "
                 "SELECT page.id, lorebook_page_text(page.content) FROM objects AS page "
                 "JOIN objects AS root ON page.parent = root.id "
                 "WHERE root.parent IS NULL AND page.content <> ''");
    sqlite3_create_function_v2(handle, "lorebook_page_text", 1, SQLITE_UTF8, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
}
