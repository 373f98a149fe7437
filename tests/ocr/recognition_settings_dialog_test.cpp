// The "识别设置" dialog on real settings in a temporary file.

#include "codes/cloud/recognition_settings_dialog.h"
#include "memory_credential_store.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsDialogTest : public ::testing::Test {
protected:
    QLineEdit *field(RecognitionSettingsDialog &dialog, int index)
    {
        return dialog.findChildren<QLineEdit *>().at(index);
    }
    QString shownText(RecognitionSettingsDialog &dialog)
    {
        QString text;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            if (!label->isHidden())
                text += label->text() + '\n';
        return text;
    }
    QTemporaryDir dir;
    QSettings settings{dir.filePath("settings.ini"), QSettings::IniFormat};
    MemoryCredentialStore secrets;
    RecognitionSettingsStore store{settings, secrets};
};

TEST_F(SettingsDialogTest, ShowsTheStoredValuesAndSavesTheEnteredOnes)
{
    RecognitionSettings before;
    before.host = "old.example.test";
    before.apiKey = "OldKey";
    before.secretKey = "OldSecret";
    ASSERT_TRUE(store.save(before).ok);

    RecognitionSettingsDialog dialog(store);
    EXPECT_EQ(field(dialog, 0)->text(), "old.example.test");
    EXPECT_EQ(field(dialog, 2)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(shownText(dialog).contains("下次启动"));

    dialog.findChild<QComboBox *>()->setCurrentIndex(1);
    field(dialog, 0)->setText(" ocr.example.test ");
    field(dialog, 1)->setText("NewKey");
    field(dialog, 2)->setText("NewSecret");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const RecognitionSettings after = store.stored();
    EXPECT_EQ(after.engine, EngineChoice::Cloud);
    EXPECT_EQ(after.host, "ocr.example.test");
    EXPECT_EQ(after.apiKey, "NewKey");
    EXPECT_EQ(after.secretKey, "NewSecret");
}

// A copy of the program that has run for long: another copy stored new values since it
// first read its settings.
TEST_F(SettingsDialogTest, ReadsWhatIsStoredWhenItOpensAndWritesOnlyWhatTheUserChanged)
{
    settings.value("ocr/host"); // this copy read its settings long ago
    QSettings otherCopy(settings.fileName(), QSettings::IniFormat);
    RecognitionSettings stored;
    stored.host = "ocr.example.test";
    stored.apiKey = "StoredKey";
    stored.secretKey = "StoredSecret";
    ASSERT_TRUE(RecognitionSettingsStore(otherCopy, secrets).save(stored).ok);

    RecognitionSettingsDialog dialog(store);
    EXPECT_EQ(field(dialog, 0)->text(), "ocr.example.test");
    EXPECT_EQ(field(dialog, 1)->text(), "StoredKey");
    // While the dialog is open the other copy changes the key and the secret.
    otherCopy.setValue("ocr/api_key", "NewerKey");
    otherCopy.sync();
    secrets.secrets[RecognitionSettingsStore::kSecretName] = "NewerSecret";
    dialog.findChild<QComboBox *>()->setCurrentIndex(2); // the user changes the engine only
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    QSettings fresh(settings.fileName(), QSettings::IniFormat);
    const RecognitionSettings after = RecognitionSettingsStore(fresh, secrets).stored();
    EXPECT_EQ(after.engine, EngineChoice::Local);
    EXPECT_EQ(after.host, "ocr.example.test");
    EXPECT_EQ(after.apiKey, "NewerKey");
    EXPECT_EQ(after.secretKey, "NewerSecret");
}

TEST_F(SettingsDialogTest, WithoutACredentialStoreSaysSoAndStillSavesTheRest)
{
    secrets.running = false;
    RecognitionSettingsDialog dialog(store);
    EXPECT_FALSE(field(dialog, 2)->isEnabled());
    EXPECT_TRUE(shownText(dialog).contains("CN_OCR_SECRET_KEY"));

    field(dialog, 0)->setText("ocr.example.test");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(store.stored().host, "ocr.example.test");
}

TEST_F(SettingsDialogTest, AFailedSaveKeepsTheDialogOpenWithTheReason)
{
    RecognitionSettingsDialog dialog(store);
    secrets.running = false; // the store goes away while the dialog is open
    field(dialog, 2)->setText("NewSecret");
    dialog.setResult(QDialog::Rejected);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(shownText(dialog).contains("保存失败")) << shownText(dialog).toStdString();
    EXPECT_EQ(field(dialog, 2)->text(), "NewSecret");
}

TEST(SettingsDialogEntry, TheWindowsContextMenuOffersIt)
{
    QMainWindow window;
    attachRecognitionSettings(&window);
    EXPECT_EQ(window.contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_EQ(window.actions().size(), 1);
    EXPECT_EQ(window.actions()[0]->text(), QStringLiteral("识别设置"));
}

} // namespace
