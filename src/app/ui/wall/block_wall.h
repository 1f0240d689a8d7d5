#pragma once

#include "ui/wall/block_wall_flow.h"
#include "ui/wall/wall_display.h"

#include <QWidget>

class QLineEdit;

namespace tolvane {

class Chip;
class KeyboardLayer;
class StateStore;
class UnlockChallengeFields;
class WallBadge;
class WallButton;
class WallText;

// The full-window overlay that tells the user what was just blocked: a head with the state badge, the
// title and target, the settings' subtitle, telemetry (target, remaining time, mode), the strict line while
// the session is locked, and then the action row, the reason entry of a temporary release or the penalty
// unlock. The window shell shows it while the store holds a wall payload; it renders that payload and
// follows the store by itself. By default going back closes the store's wall and a temporary release also
// confirms itself by a toast (BlockWallFlow's onClose and onTemporary replace either).
class BlockWall : public QWidget {
    Q_OBJECT
public:
    explicit BlockWall(StateStore& store, QWidget* parent = nullptr, BlockWallSeams seams = {});
    ~BlockWall() override;

    BlockWallFlow& flow() const { return *m_flow; }
    const WallDisplay& display() const { return m_display; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildActions();
    QWidget* buildReason();
    QWidget* buildUnlock();
    void refreshUnlock();

    StateStore& m_store;
    BlockWallFlow* m_flow;
    WallDisplay m_display;

    WallText* m_system;
    WallBadge* m_badge;
    WallText* m_title;
    WallText* m_target;
    WallText* m_subtitle;
    WallText* m_targetCell;
    WallText* m_remainingCell;
    WallText* m_modeCell;
    WallText* m_strict;

    QWidget* m_actions;
    WallButton* m_release;
    WallButton* m_penalty;
    QWidget* m_reasonEntry;
    QLineEdit* m_reason;
    KeyboardLayer* m_unlock;
    QWidget* m_unlockIdle;
    QWidget* m_unlockProcessing;
    QWidget* m_unlockSuccess;
    QWidget* m_unlockFail;
    WallText* m_explanation;
    WallText* m_amount;
    UnlockChallengeFields* m_fields;
    Chip* m_wechat;
    Chip* m_alipay;
    WallButton* m_confirm;
};

} // namespace tolvane
