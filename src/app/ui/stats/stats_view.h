#pragma once

#include "ui/stats/stats_pieces.h"

#include <functional>
#include <vector>

#include <QDate>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace tolvane {

class CardBox;
class StateStore;
class TextLabel;
struct Stats;

// The statistics screen: four figures, the week's block heat and focus bars, and the two rankings.
// It only reads the store; every change of the state redraws it.
class StatsView final : public QWidget {
    Q_OBJECT

public:
    struct RankEntry {
        QString name;
        qint64 count = 0;
    };

    // The summary's last entry stands for the day the store computed it on; for a summary it did not
    // compute (the stored or first-run one) `today` names that day, by default the store's own today.
    explicit StatsView(StateStore& store, std::function<QDate()> today = {}, QWidget* parent = nullptr);

    void refresh();

    StatTile* tile(int index) const { return m_tiles.at(std::size_t(index)); }
    CardBox* heatCard() const { return m_heatCard; }
    CardBox* trendCard() const { return m_trendCard; }
    HeatRow* heatRow() const { return m_heatRow; }
    const std::vector<TextLabel*>& heatDayLabels() const { return m_heatDays; }
    const std::vector<FocusColumn*>& focusColumns() const { return m_columns; }
    CardBox* siteRanking() const { return m_sites; }
    CardBox* appRanking() const { return m_apps; }
    std::vector<RankRow*> rankRows(CardBox* card) const;

private:
    void refreshTrend(const Stats& stats, const QDate& today);
    void refreshHeat(const Stats& stats, const QDate& today);
    static void refreshRanking(CardBox* card, const std::vector<RankEntry>& entries, bool monospaced);

    StateStore& m_store;
    std::function<QDate()> m_today;
    std::vector<StatTile*> m_tiles;
    CardBox* m_heatCard = nullptr;
    HeatRow* m_heatRow = nullptr;
    std::vector<TextLabel*> m_heatDays;
    CardBox* m_trendCard = nullptr;
    QHBoxLayout* m_columnRow = nullptr;
    std::vector<FocusColumn*> m_columns;
    CardBox* m_sites = nullptr;
    CardBox* m_apps = nullptr;
};

} // namespace tolvane
