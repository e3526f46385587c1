/*
 * Checks that the Qt-free log calls come out as Qt messages. Warnings go to the zorva.common
 * category. The project's categories show warnings but not info or debug until filter rules switch
 * them on. The fixture captures Qt messages into a global list and routes the common log to Qt,
 * then restores the filter rules, sink and earlier handler afterwards.
 */
#include "platform/qt/Logging.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <vector>

#include "common/Log.h"

namespace zorva {
namespace {

struct Heard {
    QtMsgType type;
    QString category;
    QString text;
};
// A global, because a Qt message handler is a plain function pointer with no context of its own.
std::vector<Heard> heard;

void Remember(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    heard.push_back({type, QString::fromLatin1(context.category), text});
}

// Qt's messages come to `heard` while a test runs; the rules as Qt found them.
class LoggingTest : public testing::Test {
protected:
    // The handler is installed first and the earlier one kept, so routing starts with capture
    // already in place.
    LoggingTest() : previous_(qInstallMessageHandler(&Remember)) {
        heard.clear();
        RouteLogToQt();
    }
    ~LoggingTest() override {
        // Empty rules undo any debug switch a test made, so it does not carry over to later tests.
        QLoggingCategory::setFilterRules(QString());
        SetLogSink(nullptr);
        qInstallMessageHandler(previous_);
    }

private:
    QtMessageHandler previous_;
};

TEST_F(LoggingTest, TheQtFreeLayersSpeakInTheCommonCategory) {
    LogWarning("settings store: a write failed");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, QtWarningMsg);
    EXPECT_EQ(heard[0].category, QStringLiteral("zorva.common"));
    EXPECT_EQ(heard[0].text, QStringLiteral("settings store: a write failed"));
}

TEST_F(LoggingTest, WarningsAreOnAndDebugIsOffUntilTheRulesSwitchIt) {
    for (const QLoggingCategory& category : {std::cref(logPlugin()), std::cref(logPlayer()),
                                             std::cref(logPlatform()), std::cref(logCommon())}) {
        EXPECT_TRUE(category.isWarningEnabled()) << category.categoryName();
        EXPECT_FALSE(category.isInfoEnabled()) << category.categoryName();
        EXPECT_FALSE(category.isDebugEnabled()) << category.categoryName();
    }
    // Debug is off by default, so nothing reaches the handler.
    LogDebug("unheard");
    EXPECT_TRUE(heard.empty());

    QLoggingCategory::setFilterRules(QStringLiteral("zorva.*.debug=true"));
    LogDebug("heard");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, QtDebugMsg);
    EXPECT_EQ(heard[0].text, QStringLiteral("heard"));
    // The wildcard rule switches on every zorva category, not only the common one.
    EXPECT_TRUE(logPlugin().isDebugEnabled());
}

}  // namespace
}  // namespace zorva
