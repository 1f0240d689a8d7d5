/*
 * Pins down the JSON form of an ExtensionState and its equality. Key names and default values are
 * written out as literals, so a renamed key or changed default fails here. The idle state is
 * checked after a trip through JSON text, the filled one directly on the object.
 */
#include "extension/extension_state.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace tolvane;

TEST(ExtensionState, IdleJsonRoundTrip)
{
    const QJsonObject json = QJsonDocument::fromJson(QJsonDocument(ExtensionState::idle().toJson()).toJson()).object();
    // Catches a ninth key, which the lookups below would not notice.
    EXPECT_EQ(json.size(), 8);
    EXPECT_EQ(json.value("blocking"), QJsonValue(false));
    EXPECT_EQ(json.value("websites"), QJsonValue(QJsonArray()));
    EXPECT_EQ(json.value("exceptions"), QJsonValue(QJsonObject()));
    // toInteger() also gives 0 for a missing key or a string, so the type is checked first.
    EXPECT_TRUE(json.value("remainingSec").isDouble());
    EXPECT_EQ(json.value("remainingSec").toInteger(), 0);
    EXPECT_EQ(json.value("mode"), QJsonValue(QString::fromUtf8("\xe2\x80\x94")));
    EXPECT_EQ(json.value("locked"), QJsonValue(false));
    EXPECT_EQ(json.value("wallMessage"), QJsonValue(QStringLiteral("访问已被拦截")));
    EXPECT_EQ(json.value("wallSubtitle"), QJsonValue(QString()));
}

TEST(ExtensionState, FilledJson)
{
    ExtensionState state;
    state.blocking = true;
    state.websites = {"alpha.beta", "video"};
    state.exceptions = {{"alpha.beta", {"mail.alpha.beta"}}};
    state.remainingSec = 1499;
    state.mode = "pomodoro";
    state.locked = true;
    state.wallSubtitle = "专注";
    const QJsonObject json = state.toJson();
    EXPECT_EQ(json.value("websites").toArray(), QJsonArray({"alpha.beta", "video"}));
    EXPECT_EQ(json.value("exceptions").toObject(), QJsonObject({{"alpha.beta", QJsonArray({"mail.alpha.beta"})}}));
    EXPECT_EQ(json.value("remainingSec").toInteger(), 1499);
    EXPECT_EQ(json.value("mode").toString(), "pomodoro");
    EXPECT_EQ(json.value("wallSubtitle").toString(), QStringLiteral("专注"));
}

TEST(ExtensionState, EveryFieldTakesPartInEquality)
{
    const ExtensionState base;
    EXPECT_EQ(base, ExtensionState::idle());
    // One copy per field, each differing from base in that field alone: a field left out of the
    // comparison leaves its copy equal and fails. A new field needs another copy.
    std::vector<ExtensionState> changed(8, base);
    changed[0].blocking = true;
    changed[1].websites = {"a.b"};
    // A key with an empty list already counts as a difference.
    changed[2].exceptions = {{"a.b", {}}};
    changed[3].remainingSec = 1;
    changed[4].mode = "oneoff";
    changed[5].locked = true;
    changed[6].wallMessage = "x";
    changed[7].wallSubtitle = "y";
    for (const ExtensionState& state : changed)
        EXPECT_NE(state, base);
}
