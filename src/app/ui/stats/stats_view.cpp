/*
 * Builds the statistics screen once and then refills it from the store whenever the state changes.
 * The constructor creates the cards, tiles and day labels; refresh() reads the stored summary,
 * settles which day its last entry belongs to and passes both on to the heat, trend and ranking
 * helpers. These helpers keep the widgets they have and add or delete only the surplus, so a
 * refresh does not rebuild the screen. The peak of each chart is taken from the very numbers it
 * shows.
 */
#include "ui/stats/stats_view.h"

#include "model/format.h"
#include "model/stats.h"
#include "store/state_store.h"
#include "ui/kit/card_box.h"
#include "ui/kit/centred_column.h"
#include "ui/kit/text_label.h"
#include "ui/kit/view_header.h"
#include "ui/stats/stats_math.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr int columnSpacing = 8;

} // namespace

// Without a `today` function, the default one reads the date from the store in the store's own
// time zone. Both it and m_store hold the store by reference, so the store must outlive the view.
StatsView::StatsView(StateStore& store, std::function<QDate()> today, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_today(today ? std::move(today) : [&store] { return store.now().toTimeZone(store.zone()).date(); })
{
    setObjectName(QStringLiteral("statsView"));
    const auto [columnWidget, column] = addCentredColumn(this, QStringLiteral("statsColumn"));
    auto* header = new ViewHeader(ViewID::Stats, columnWidget);
    header->setObjectName(QStringLiteral("statsHeader"));
    column->addWidget(header);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // The order matters: refresh() fills the tiles by index, 0 to 3. The object names count from
    // one, since size() is read before the tile is added.
    for (const char* label : {"今日拦截次数", "今日节省（分钟）", "本周累计专注", "拦截率"}) {
        auto* tile = new StatTile(QString::fromUtf8(label), columnWidget);
        tile->setObjectName(QStringLiteral("statTile%1").arg(m_tiles.size() + 1));
        tiles->addWidget(tile, 1);
        m_tiles.push_back(tile);
    }
    column->addLayout(tiles);
    column->addSpacing(16);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    m_heatCard = new CardBox(QStringLiteral("近 7 日拦截热力"), QStringLiteral("次数"), 16, columnWidget);
    m_heatCard->setObjectName(QStringLiteral("heatCard"));
    m_heatRow = new HeatRow(m_heatCard);
    m_heatCard->contentLayout()->addWidget(m_heatRow);
    m_heatCard->contentLayout()->addSpacing(6);
    auto* dayRow = new QHBoxLayout;
    // The same gap as between the cells above, without which the names would not stay centred
    // under them.
    dayRow->setSpacing(HeatRow::spacing);
    for (qsizetype i = 0; i < StatsMath::shownDays; ++i) {
        auto* day = new TextLabel(QString(), dayNameFont(), PaletteColor(&Palette::muted), m_heatCard);
        day->setObjectName(QStringLiteral("heatDay"));
        day->setAlignment(Qt::AlignCenter);
        // Ignoring the width of the text lets the equal stretch alone divide the row, so a wider
        // name does not push its neighbours aside.
        day->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        dayRow->addWidget(day, 1);
        m_heatDays.push_back(day);
    }
    m_heatCard->contentLayout()->addLayout(dayRow);
    m_trendCard = new CardBox(QStringLiteral("本周专注时长"), QString(), 16, columnWidget);
    m_trendCard->setObjectName(QStringLiteral("trendCard"));
    // Stays empty here; refreshTrend() adds one column for each day.
    m_columnRow = new QHBoxLayout;
    m_columnRow->setSpacing(columnSpacing);
    m_trendCard->contentLayout()->addLayout(m_columnRow);
    for (CardBox* card : {m_heatCard, m_trendCard}) {
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The cells of the heat row are square, so a wider card is also a taller one. The
        // alignment to the top lets each card keep its own height beside a taller neighbour.
        policy.setHeightForWidth(true);
        card->setSizePolicy(policy);
        cards->addWidget(card, 1, Qt::AlignTop);
    }
    column->addLayout(cards);
    column->addSpacing(16);

    auto* rankings = new QHBoxLayout;
    rankings->setSpacing(16);
    m_sites = new CardBox(QStringLiteral("Top 拦截网站"), QStringLiteral("本周"), 16, columnWidget);
    m_sites->setObjectName(QStringLiteral("siteRanking"));
    m_apps = new CardBox(QStringLiteral("Top 拦截应用"), QStringLiteral("本周"), 16, columnWidget);
    m_apps->setObjectName(QStringLiteral("appRanking"));
    for (CardBox* card : {m_sites, m_apps}) {
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        rankings->addWidget(card, 1, Qt::AlignTop);
    }
    column->addLayout(rankings);
    column->addStretch(1);

    // The signal reports only later changes, so the first fill needs the direct call below. Having
    // the view as context ends the connection when the view is destroyed.
    connect(&m_store, &StateStore::stateChanged, this, [this] { refresh(); });
    refresh();
}

// Safe to repeat at any time, since everything shown is derived from the store again. value_or()
// evaluates its argument in either case, so m_today is called on every refresh, even when the
// store knows the day of the summary.
void StatsView::refresh()
{
    const Stats& s = m_store.state().stats;
    // The cells are named after the days the summary was computed for, which after midnight is not today.
    const QDate today = m_store.statsDay().value_or(m_today());
    const std::vector<qint64> focus = StatsMath::lastDays(s.focusMinutes);
    // One sum feeds both the third tile and the hint of the trend card, so the two cannot
    // disagree.
    qint64 total = 0;
    for (const qint64 minutes : focus)
        total += minutes;
    m_tiles[0]->setValue(QString::number(s.todayBlocks));
    m_tiles[1]->setValue(QString::number(s.todaySavedMin));
    m_tiles[2]->setValue(Format::hoursAndMinutes(total));
    m_tiles[3]->setValue(StatsMath::rateText(s.blockRate));
    m_trendCard->setHint(Format::hoursAndMinutes(total));
    refreshHeat(s, today);
    refreshTrend(s, today);

    // Sites and apps are different types; copying them into RankEntry lets one helper serve both
    // cards. Only the site patterns are set in the monospaced face.
    std::vector<RankEntry> sites;
    for (const TopSite& site : s.topSites)
        sites.push_back({site.pattern, site.count});
    refreshRanking(m_sites, sites, true);
    std::vector<RankEntry> apps;
    for (const TopApp& app : s.topApps)
        apps.push_back({app.name, app.count});
    refreshRanking(m_apps, apps, false);
}

void StatsView::refreshHeat(const Stats& stats, const QDate& today)
{
    const std::vector<qint64> weekly = StatsMath::lastDays(stats.weekly);
    m_heatRow->setDays(weekly, StatsMath::dayLabels(qsizetype(weekly.size()), today));
    // The names under the row are a fixed set of shownDays labels, while the row itself has as
    // many cells as there are counts. The at() calls below rely on dayLabels returning the number
    // of names it was asked for.
    const QStringList week = StatsMath::dayLabels(StatsMath::shownDays, today);
    for (std::size_t i = 0; i < m_heatDays.size(); ++i) {
        if (m_heatDays[i]->sourceText() != week.at(qsizetype(i)))
            m_heatDays[i]->setSourceText(week.at(qsizetype(i)));
    }
}

// Columns are matched to days by position, so surplus ones go from the end. Deleting a column also
// takes it out of the layout, and the vector has to drop its pointer in the same step.
void StatsView::refreshTrend(const Stats& stats, const QDate& today)
{
    const std::vector<qint64> minutes = StatsMath::lastDays(stats.focusMinutes);
    while (m_columns.size() > minutes.size()) {
        delete m_columns.back();
        m_columns.pop_back();
    }
    while (m_columns.size() < minutes.size()) {
        auto* column = new FocusColumn(m_trendCard);
        m_columnRow->addWidget(column, 1, Qt::AlignBottom);
        m_columns.push_back(column);
    }
    // One peak for all columns makes their bar heights comparable with each other.
    const qint64 peak = StatsMath::peakOf(minutes);
    const QStringList days = StatsMath::dayLabels(qsizetype(minutes.size()), today);
    for (std::size_t i = 0; i < minutes.size(); ++i)
        m_columns[i]->setDay(minutes[i], peak, days.at(qsizetype(i)));
}

// Keeps no list of its own but finds the rows as direct children of the card, in child order. That
// order equals the order on screen because new rows are appended to both; raising a row or giving
// it another parent would break the match. Entries are shown in the order given, without sorting.
// An empty list removes all rows.
void StatsView::refreshRanking(CardBox* card, const std::vector<RankEntry>& entries, bool monospaced)
{
    const QList<RankRow*> found = card->findChildren<RankRow*>(QString(), Qt::FindDirectChildrenOnly);
    std::vector<RankRow*> rows(found.begin(), found.end());
    while (rows.size() > entries.size()) {
        delete rows.back();
        rows.pop_back();
    }
    while (rows.size() < entries.size()) {
        auto* row = new RankRow(card);
        card->contentLayout()->addWidget(row);
        rows.push_back(row);
    }
    std::vector<qint64> counts;
    for (const RankEntry& entry : entries)
        counts.push_back(entry.count);
    const qint64 peak = StatsMath::peakOf(counts);
    for (std::size_t i = 0; i < entries.size(); ++i)
        rows[i]->setEntry(entries[i].name, entries[i].count, peak, monospaced);
}

// Uses the same lookup as refreshRanking(), so the rows come from top to bottom.
std::vector<RankRow*> StatsView::rankRows(CardBox* card) const
{
    const QList<RankRow*> found = card->findChildren<RankRow*>(QString(), Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

} // namespace tolvane
