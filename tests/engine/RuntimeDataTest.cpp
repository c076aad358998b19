/*
 * Checks, against real files in temporary folders, how names of game assets turn into paths, and
 * how the ini store, the special folders and the small helpers behave. The lookups take their
 * roots from process-wide state: the ProgramFolder global and the XDG_CONFIG_HOME variable. The
 * AssetLookup fixture points both into a fresh tree before a test and puts them back afterwards.
 * The plain tests build their own temporary folder where they need one, and the one that changes
 * environment variables restores them itself. Expectations are full paths, so they also pin
 * separators and letter case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/HelperUtils.h"
#include "engine/RuntimeData.h"
#include "platform/Config.h"
#include "platform/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/writer/GameWriter.h"

namespace {

// A game folder, a package folder and a per-user config folder naming the package.
class AssetLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        root = writer::MakeTempFolder("assets");
        // The game folder ends in a slash because tests append names to it directly. The package
        // folder has none, so the lookup has to add the separator itself.
        game = root + "game/";
        package = root + "package";
        config = root + "config";
        std::filesystem::create_directories(game);
        std::filesystem::create_directories(package);
        std::filesystem::create_directories(config + "/Kestrova");
        savedFolder = ProgramFolder;
        ProgramFolder = game;
        // savedConfig stays empty when the variable was not set, which TearDown takes as the sign
        // to unset it again.
        if (const char* c = std::getenv("XDG_CONFIG_HOME")) savedConfig = c;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        writer::WriteIni(config + "/Kestrova/Tirnel.ini", "Tirnel", {{"RuntimePackagePath", package}});
    }
    void TearDown() override {
        ProgramFolder = savedFolder;
        if (savedConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        writer::RemoveFolder(root);
    }
    // Creates the parent folders and a one-byte file. The content is arbitrary, since these
    // lookups go by name.
    void Touch(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writer::WriteBytes(path, {'x'});
    }

    std::string root, game, package, config, savedFolder, savedConfig;
};

TEST_F(AssetLookup, GameFolderFirstThenPackageInExtensionOrder) {
    Touch(game + "CharSet/Hero.png");
    Touch(package + "/CharSet/Hero.bmp");
    // The folder outranks the extension: the game's .png wins over the package's .bmp, although
    // .bmp wins as soon as both lie in the game folder.
    EXPECT_EQ(FindAssetFile("Hero", "CharSet", ImageExtensions), game + "CharSet/Hero.png");
    Touch(game + "CharSet/Hero.bmp");
    EXPECT_EQ(FindAssetFile("Hero", "CharSet", ImageExtensions), game + "CharSet/Hero.bmp");
    Touch(game + "Music/Town.wav");
    Touch(game + "Music/Town.mid");
    EXPECT_EQ(FindAssetFile("Town", "Music", MusicExtensions), game + "Music/Town.mid");
    Touch(package + "/Sound/Bell.wav");
    EXPECT_EQ(FindAssetFile("Bell", "Sound", SoundExtensions), package + "/Sound/Bell.wav");
    // A miss still yields a path: the game folder plus the bare name, without the asset folder or
    // an extension. Callers must therefore test for existence, not for an empty string.
    EXPECT_EQ(FindAssetFile("Gone", "Sound", SoundExtensions), game + "Gone");
    EXPECT_EQ(FindAssetFile("", "Sound", SoundExtensions), "");
    // With no extensions to try nothing can match, so even the existing Bell.wav of the package
    // gives the miss path.
    EXPECT_EQ(FindAssetFile("Bell", "Sound", {}), game + "Bell");
    // A name that carries an extension gets a second one.
    EXPECT_EQ(FindAssetFile("Bell.wav", "Sound", SoundExtensions), game + "Bell.wav");
}

// Started from another folder, a missing asset is never taken from there.
TEST_F(AssetLookup, MissingAssetsAreNeverOpenedFromTheCurrentFolder) {
    // The decoys cover the forms a relative path could take: the bare name, the name with an
    // extension, and the same inside the asset folder.
    const std::string elsewhere = root + "elsewhere";
    for (const char* path : {"/Gone", "/Gone.wav", "/Sound/Gone.wav"})
        Touch(elsewhere + path);
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere);
    std::filesystem::remove(config + "/Kestrova/Tirnel.ini"); // no package
    const std::string missing = FindAssetFile("Gone", "Sound", SoundExtensions);
    const std::string bare = FindAssetFile("Gone", "Sound", {});
    // The current folder belongs to the whole process, so it is restored before the checks and
    // before TearDown removes the tree it points into.
    std::filesystem::current_path(saved);
    for (const std::string& path : {missing, bare}) {
        EXPECT_EQ(path, game + "Gone");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(AssetLookup, NamesMatchWithoutCaseAndAsShiftJis) {
    Touch(game + "charset/HERO.PNG");
    // The result carries the spelling found on disk, not the one asked for, so it can be opened on
    // a case-sensitive file system.
    EXPECT_EQ(FindAssetFile("Hero", "CharSet", ImageExtensions), game + "charset/HERO.PNG");
    // "勇者" in Shift-JIS, stored under its UTF-8 name; "ソ" ends in the byte of "\".
    Touch(game + "Picture/勇者.png");
    EXPECT_EQ(FindAssetFile("\x97\x45\x8E\xD2", "Picture", ImageExtensions), game + "Picture/勇者.png");
    Touch(game + "Picture/ソ.png");
    // The name has to be decoded before it is split at backslashes. Splitting the raw bytes would
    // cut this character in two and look for a folder named by its first byte.
    EXPECT_EQ(FindAssetFile("\x83\x5C", "Picture", ImageExtensions), game + "Picture/ソ.png");
    // A file stored under the raw Shift-JIS bytes is found too.
    Touch(game + "Picture/\x83\x41.bmp");
    EXPECT_EQ(FindAssetFile("\x83\x41", "Picture", ImageExtensions), game + "Picture/\x83\x41.bmp");
    // Sub-folders inside the asset folder are allowed.
    Touch(game + "Picture/Sub/Pic.xyz");
    // The backslash separates folders here, and case is ignored in the sub-folder as well as in
    // the file name.
    EXPECT_EQ(FindAssetFile("sub\\pic", "Picture", ImageExtensions), game + "Picture/Sub/Pic.xyz");
}

TEST_F(AssetLookup, NamesLeavingTheirFolderAreNotLookedUp) {
    // Both files matter: Picture has to exist for a path through it to resolve, and
    // Picture/../secret.png would then reach a real file if the name were followed.
    Touch(game + "secret.png");
    Touch(game + "Picture/x.png");
    struct {
        const char* name;
        const char* result;
    } cases[] = {
        {"../secret", "..\\secret"},
        {"..\\secret", "..\\secret"},
        {"..", "\\.."},
        {"sub\\..\\..\\secret", "sub\\..\\..\\secret"},
        {"/etc/passwd", "\\etc\\passwd"},
        {"\\secret", "\\secret"},
        {"C:\\secret", "C:\\secret"},
    };
    // Slashes in a refused name come back as backslashes, which are ordinary characters in a file
    // name on this platform. "../secret" thus becomes the single name "..\secret" inside the game
    // folder. A lone ".." gets a backslash in front, because unchanged it would still mean the
    // parent folder.
    for (const auto& c : cases) {
        const std::string path = FindAssetFile(c.name, "Picture", ImageExtensions);
        EXPECT_EQ(path, game + c.result) << c.name;
        // One file name in the game folder, which does not exist.
        EXPECT_EQ(std::filesystem::path(path).parent_path().string() + "/", game) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
    }
    // Counting depth, "a/../../b" goes 1, 0, -1 and so leaves its start. Two dots inside a longer
    // component, as in "a..b", are no step upward.
    EXPECT_FALSE(Files::IsContainedName("a/../../b"));
    EXPECT_TRUE(Files::IsContainedName("a..b\\c"));
    EXPECT_EQ(Files::FindGameFile(game, "..\\secret.png"), "");
}

TEST_F(AssetLookup, PackageFolderAndFlags) {
    EXPECT_EQ(GetPackageFolder(), package + "/");
    // Section and key match without regard to case, and an empty value means no package, just like
    // a missing ini.
    writer::WriteIni(config + "/Kestrova/Tirnel.ini", "tirnel", {{"runtimepackagepath", ""}});
    EXPECT_EQ(GetPackageFolder(), "");
    std::filesystem::remove(config + "/Kestrova/Tirnel.ini");
    EXPECT_EQ(GetPackageFolder(), "");
    OpenRegistryKey();
    EXPECT_TRUE(Files::FileExists(config + "/Kestrova/Tirnel.ini"));

    EXPECT_FALSE(IsFullPackage());
    // The flag is read from disk at each call: rewriting the ini from 1 to 0 changes the answer at
    // once. The file name is matched without case too.
    writer::WriteIni(game + "zandor_rt.ini", "ZANDOR_RT", {{"fullpackageflag", "1"}});
    EXPECT_TRUE(IsFullPackage());
    writer::WriteIni(game + "zandor_rt.ini", "Zandor_RT", {{"FullPackageFlag", "0"}});
    EXPECT_FALSE(IsFullPackage());

    // Three bytes are too short for the four-byte tag, so a short read has to count as no match.
    // Six bytes are enough, as nothing beyond the tag is required.
    writer::WriteBytes(game + "three", {'R', 'I', 'F'});
    writer::WriteBytes(game + "wave", {'R', 'I', 'F', 'F', 0, 0});
    writer::WriteBytes(game + "midi", {'M', 'T', 'h', 'd'});
    EXPECT_FALSE(IsRiffFile(game + "three"));
    EXPECT_TRUE(IsRiffFile(game + "wave"));
    EXPECT_FALSE(IsRiffFile(game + "midi"));
    EXPECT_FALSE(IsRiffFile(game + "none"));
    EXPECT_FALSE(IsRiffFile(game));
}

// Opening a FIFO for reading normally blocks until a writer appears, so a plain open of either
// path would hang the caller.
TEST_F(AssetLookup, FifosInTheGameFolderAreNeverWaitedOn) {
    MakeFifo(game + "Zandor_RT.ini");
    MakeFifo(game + "song.wav");
    EXPECT_TRUE(ReturnsWithoutWaiting(game + "Zandor_RT.ini", [&] {
        EXPECT_FALSE(IsFullPackage());
        EXPECT_FALSE(TIniFile(game + "Zandor_RT.ini").SectionExists("Zandor_RT"));
    }));
    EXPECT_TRUE(
        ReturnsWithoutWaiting(game + "song.wav", [&] { EXPECT_FALSE(IsRiffFile(game + "song.wav")); }));

    // A FIFO or a link planted as the ini's temporary file is replaced, never written through.
    std::filesystem::remove(game + "Zandor_RT.ini");
    const std::string temp = game + "Zandor_RT.ini.tmp";
    MakeFifo(temp);
    EXPECT_TRUE(ReturnsWithoutWaiting(temp, [&] {
        EXPECT_TRUE(TIniFile(game + "Zandor_RT.ini").WriteString("Zandor_RT", "FullPackageFlag", "1"));
    }));
    EXPECT_TRUE(IsFullPackage());
    writer::WriteBytes(root + "outside", {'k'});
    std::filesystem::create_symlink(root + "outside", temp);
    EXPECT_TRUE(TIniFile(game + "Zandor_RT.ini").WriteString("Zandor_RT", "FullPackageFlag", "0"));
    EXPECT_FALSE(IsFullPackage());
    // Still one byte long: the ini text did not go through the link into the file outside.
    EXPECT_EQ(std::filesystem::file_size(root + "outside"), 1u);
    // symlink_status examines the link itself, whereas a plain exists would follow it to its
    // target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp)));
}

TEST(HelperUtils, SmallHelpers) {
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp(-1, 0, 3), 0);
    EXPECT_EQ(Clamp(2, 0, 3), 2);
    // When the bounds are inverted the lower one wins, whether the value lies below both (-1) or
    // between them (4).
    EXPECT_EQ(Clamp(-1, 5, 3), 5);
    EXPECT_EQ(Clamp(4, 5, 3), 5);
    EXPECT_TRUE(IsAlphaLetter('A') && IsAlphaLetter('z'));
    // The four characters sit directly before and after the ASCII ranges A-Z and a-z, and 0xC1 is
    // 'A' with the high bit set.
    EXPECT_FALSE(IsAlphaLetter('@') || IsAlphaLetter('[') || IsAlphaLetter('`') || IsAlphaLetter('{') ||
                 IsAlphaLetter(0xC1));
    // An empty path turns into the root folder, so a caller for whom empty means "none" has to
    // check before adding the separator.
    EXPECT_EQ(AddTrailingBackslash(""), "/");
    EXPECT_EQ(AddTrailingBackslash("/a"), "/a/");
    EXPECT_EQ(AddTrailingBackslash("/a/"), "/a/");
    EXPECT_EQ(GetTempFolder().back(), '/');
}

TEST(Folders, DocumentsFromUserDirsElseDesktopElseHome) {
    const std::string root = writer::MakeTempFolder("folders");
    // Any of these variables could decide the answer ahead of the files built below, so all are
    // cleared first and HOME alone is set again.
    const char* vars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR"};
    std::string saved[4];
    bool had[4];
    for (int i = 0; i < 4; ++i) {
        const char* v = std::getenv(vars[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
        unsetenv(vars[i]);
    }
    setenv("HOME", (root + "home").c_str(), 1);
    std::filesystem::create_directories(root + "home/.config");
    // Files::DocumentsFolder reports an unknown folder as empty. The fallback to the desktop and
    // then to the home folder is made in GetDocumentsFolder.
    EXPECT_EQ(Files::DocumentsFolder(), "");
    EXPECT_EQ(GetDocumentsFolder(), root + "home/");
    std::filesystem::create_directories(root + "home/Desktop");
    EXPECT_EQ(GetDocumentsFolder(), root + "home/Desktop/");
    std::filesystem::create_directories(root + "home/Papers");
    writer::WriteBytes(root + "home/.config/user-dirs.dirs", std::vector<uint8_t>({'#', '\n'}));
    {
        const std::string text = "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
        writer::WriteBytes(root + "home/.config/user-dirs.dirs",
                           std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The entry in user-dirs.dirs beats the existing Desktop, with $HOME expanded and the comment
    // line skipped.
    EXPECT_EQ(GetDocumentsFolder(), root + "home/Papers/");
    EXPECT_EQ(Files::ConfigFolder(), root + "home/.config");
    for (int i = 0; i < 4; ++i) {
        if (had[i])
            setenv(vars[i], saved[i].c_str(), 1);
        else
            unsetenv(vars[i]);
    }
    writer::RemoveFolder(root);
}

TEST(IniStore, ProfileSemantics) {
    const std::string dir = writer::MakeTempFolder("ini");
    const std::string text =
        "; comment\nstray=1\n[Game]\n  Title  =  \"  Quoted  \"  \nNUMBER=42\nhex=$1F\nchex=0x10\n"
        "bad=12abc\nneg=-7\nflag=1\nzero=0\nword=true\nNumber=99\n[game]\nlater=5\n";
    writer::WriteBytes(dir + "a.ini", std::vector<uint8_t>(text.begin(), text.end()));
    TIniFile ini(dir + "a.ini");
    // Blanks around key and value are trimmed first, then the quotes are removed, so the blanks
    // inside the quotes survive.
    EXPECT_EQ(ini.ReadString("GAME", "title", "d"), "  Quoted  ");
    EXPECT_EQ(ini.ReadString("Game", "missing", "d"), "d");
    // A key ahead of the first header belongs to no section, and the empty section name does not
    // reach it.
    EXPECT_EQ(ini.ReadString("", "stray", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("game", "number", 0), 42); // the first of two equal keys
    // A dollar sign marks hexadecimal as 0x does: $1F is 1 x 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("game", "hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("game", "chex", 0), 16);
    // A value that is only partly a number gives the default, not its leading 12.
    EXPECT_EQ(ini.ReadInteger("game", "bad", -1), -1);
    EXPECT_EQ(ini.ReadInteger("game", "neg", 0), -7);
    // The key stands under the second header, [game], yet is found together with those of [Game]:
    // sections of equal name act as one.
    EXPECT_EQ(ini.ReadInteger("game", "later", 0), 5);
    EXPECT_TRUE(ini.ReadBool("game", "flag", false));
    EXPECT_FALSE(ini.ReadBool("game", "zero", true));
    EXPECT_TRUE(ini.ReadBool("game", "word", true)); // not an integer: the default
    EXPECT_FALSE(ini.ReadBool("game", "word", false));
    EXPECT_TRUE(ini.SectionExists("GAME"));
    EXPECT_TRUE(ini.ValueExists("game", "FLAG"));

    EXPECT_TRUE(ini.WriteInteger("GAME", "flag", 0));
    EXPECT_TRUE(ini.WriteString("New", "Key", "v"));
    // A second object on the same path sees the changes, which shows that writes reach the disk
    // without a separate save.
    TIniFile again(dir + "a.ini");
    EXPECT_FALSE(again.ReadBool("game", "flag", true));
    EXPECT_EQ(again.ReadString("new", "key", ""), "v");
    EXPECT_TRUE(again.DeleteKey("new", "KEY"));
    // Erasing removes both blocks, [Game] and [game]. Were one left behind, the section would
    // still exist for the third object.
    EXPECT_TRUE(again.EraseSection("GAME"));
    TIniFile third(dir + "a.ini");
    EXPECT_FALSE(third.ValueExists("new", "key"));
    EXPECT_FALSE(third.SectionExists("game"));

    // The folder does not exist yet. Reading just gives the default, while the first write creates
    // folder and file.
    TIniFile missing(dir + "none/b.ini");
    EXPECT_EQ(missing.ReadInteger("a", "b", 3), 3);
    EXPECT_TRUE(missing.WriteBool("a", "b", true));
    EXPECT_TRUE(TIniFile(dir + "none/b.ini").ReadBool("A", "B", false));
    writer::RemoveFolder(dir);
}

} // namespace
