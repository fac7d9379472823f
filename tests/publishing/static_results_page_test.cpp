/*
 * Renders one hand-made snapshot to HTML and searches the page for what must and must not be in
 * it. Title, rider, horse and current rider carry markup characters, so each of these texts has to
 * pass through the escaping.
 */
#include "publishing/static_results_page.h"

#include <gtest/gtest.h>

using namespace vireth::publishing;

namespace {

TEST(StaticResultsPage, EscapesEveryTextAndRefreshesItself) {
    ResultsSnapshot s;
    s.title = QStringLiteral("<Class> & \"Co\"");
    CompetitorResult c;
    c.startNumber = 4;
    c.rank = 1;
    c.rider = QStringLiteral("<script>alert(1)</script>");
    c.horse = QStringLiteral("Flash & Go");
    c.timeText = QStringLiteral("61,25");
    s.competitors = {c};
    s.current.startNumber = 4;
    s.current.rider = QStringLiteral("<img src=x>");
    const QString page = QString::fromUtf8(StaticResultsPage(s));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta http-equiv=\"refresh\" content=\"15\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;Class&gt; &amp; &quot;Co&quot;")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("Flash &amp; Go")));
    EXPECT_TRUE(page.contains(QStringLiteral("61,25")));
    // Without the closing bracket the search also finds a tag with attributes, and it keeps the
    // page from having any script of its own.
    EXPECT_FALSE(page.contains(QStringLiteral("<script")));
    EXPECT_FALSE(page.contains(QStringLiteral("<img")));
    EXPECT_FALSE(page.contains(QStringLiteral("http://"))) << "nothing from outside";
}

} // namespace
