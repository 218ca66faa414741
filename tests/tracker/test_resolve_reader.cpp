#include "tracker/resolve_reader.h"

#include "fake_tool.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Reading = ResolveReader::Reading;

const QByteArray US("\x1f");

QByteArray answer(const QByteArray& project, const QByteArray& page, const QByteArray& rendering) {
    return "TVL" + US + project + US + page + US + rendering + "\n";
}

struct ParseCase {
    const char* name;
    QByteArray input;
    std::optional<Reading> expected;  // the latest reading after the input (at = 100)
};

}  // namespace

TEST(ResolveReaderParse, LinesOfTheProtocol) {
    const Reading film{QStringLiteral("My Film"), QStringLiteral("color"), false, false, 100};
    Reading rendering = film;
    rendering.rendering = true;
    const Reading noResolve{QString(), QString(), false, true, 100};
    // An answer that cannot be used: what Resolve has open is unknown.
    const Reading unusable{QString(), QString(), false, false, 100, true};
    const std::vector<ParseCase> cases = {
        {"answer", answer("My Film", "color", "false"), film},
        {"rendering with CR LF", answer("My Film", "color", "true\r"), rendering},
        {"rendering padded", answer("My Film", "color", " true "), rendering},
        {"empty pieces", "TVL" + US + US + US + "\n", Reading{QString(), QString(), false, false, 100}},
        {"a name cut apart by a separator", "TVL" + US + "Evil" + US + "color" + US + "false" + US + "false\n",
         unusable},
        {"no resolve", "TVL" + US + "NORESOLVE\n", noResolve},
        {"no resolve with CR LF", "TVL" + US + "NORESOLVE\r\n", noResolve},
        {"no resolve, three pieces", "TVL" + US + "NORESOLVE" + US + "x\n", noResolve},
        {"error line", "TVL" + US + "ERR\n", std::nullopt},
        {"lone tag", "TVL" + US + "\n", unusable},
        {"three pieces", "TVL" + US + "My Film" + US + "color\n", unusable},
        {"untagged", "fuscript: connecting\n", std::nullopt},
        {"tag without separator", "TVLMy Film" + US + "color" + US + "x" + US + "false\n", std::nullopt},
        {"invalid UTF-8", answer("\xff\xfe", "color", "false"), unusable},
        {"escaped separator, line ends and backslash", answer("A\\u B\\n C\\r D\\\\ E\\x", "co\\ulor", "false"),
         Reading{QStringLiteral("A\x1f B\n C\r D\\ E\\x"), QStringLiteral("co\x1flor"), false, false, 100}},
        {"no line feed yet", "TVL" + US + "My Film" + US + "color" + US + "false", std::nullopt},
        {"UTF-8 name", answer("Caf\xc3\xa9", "edit", "false"),
         Reading{QStringLiteral("Caf\u00e9"), QStringLiteral("edit"), false, false, 100}},
    };
    for (const ParseCase& c : cases) {
        ResolveReader reader([] { return 100.0; });
        reader.consume(c.input);
        EXPECT_EQ(reader.latest(), c.expected) << c.name;
    }
}

TEST(ResolveReaderParse, FailedAnswersLeaveThePreviousReadingToAge) {
    double now = 100;
    ResolveReader reader([&] { return now; });
    reader.consume(answer("A", "edit", "false"));
    now = 101;
    reader.consume("TVL" + US + "ERR\n");
    reader.consume("garbage\n");
    ASSERT_TRUE(reader.latest());
    EXPECT_EQ(reader.latest()->project, QStringLiteral("A"));
    EXPECT_EQ(reader.latest()->at, 100);
}

TEST(ResolveReaderParse, LinesSplitAcrossChunks) {
    double now = 100;
    ResolveReader reader([&] { return now; });
    reader.consume("TVL" + US + "My");
    EXPECT_FALSE(reader.latest());
    now = 101;
    reader.consume(" Film" + US + "edit" + US + "false\nTVL" + US + "B");
    ASSERT_TRUE(reader.latest());
    EXPECT_EQ(reader.latest()->project, QStringLiteral("My Film"));
    EXPECT_EQ(reader.latest()->at, 101);
    EXPECT_EQ(reader.bufferedBytes(), 5);  // "TVL", US, "B" wait for their line feed
    reader.consume(US + "color" + US + "true\n");
    EXPECT_EQ(reader.latest()->project, QStringLiteral("B"));
    EXPECT_TRUE(reader.latest()->rendering);
    EXPECT_EQ(reader.bufferedBytes(), 0);
}

TEST(ResolveReaderParse, OutputWithoutLineFeedsStaysBounded) {
    ResolveReader reader([] { return 100.0; });
    const QByteArray chunk(4096, 'x');
    for (int i = 0; i < 200; ++i) {
        reader.consume(chunk);
        ASSERT_LE(reader.bufferedBytes(), ResolveReader::maxLineBytes);
    }
    // The end of the overlong line is dropped with it, even when it looks like an answer.
    reader.consume(answer("Tail", "edit", "false"));
    EXPECT_FALSE(reader.latest());
    reader.consume(answer("Next", "edit", "false"));
    ASSERT_TRUE(reader.latest());
    EXPECT_EQ(reader.latest()->project, QStringLiteral("Next"));
    // A single chunk holding an overlong line is dropped as well.
    // An overlong answer is one that cannot be used.
    reader.consume("TVL" + US + QByteArray(ResolveReader::maxLineBytes, 'y') + US + "edit" + US +
                   "false\n");
    EXPECT_TRUE(reader.latest()->unusable);
    EXPECT_TRUE(reader.latest()->project.isEmpty());
}

TEST(ResolveReaderProcess, LaunchesTheToolWithExactlyItsArguments) {
    FakeTool tool(QStringLiteral("reader-args"));
    tool.scenario({QStringLiteral("hang")});
    double now = 1000;
    ResolveReader reader([&] { return now; });
    EXPECT_FALSE(reader.current(tool.path(), now));  // the first call launches, nothing read yet
    // The tool writes its arguments after it starts: wait until the whole script is there.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tool.arguments(1).value(4).endsWith(QStringLiteral("\nend")); }, 20000));
    const QStringList args = tool.arguments(1);
    ASSERT_EQ(args.size(), 5);
    EXPECT_EQ(args.mid(0, 4), (QStringList{"-q", "-l", "lua", "-x"}));
    const QString script = args[4];
    EXPECT_TRUE(script.startsWith(QStringLiteral("local r = nil\nlocal function field(s)\n")));
    EXPECT_TRUE(script.endsWith(QStringLiteral("  bmd.wait(1)\nend")));
    EXPECT_TRUE(script.contains(
        QStringLiteral("      return \"TVL\\31\" .. field(name) .. \"\\31\" .. field(page) .. \"\\31\" .. "
                       "tostring(rend)\n")));
    // Backslash, separator, line ends and NUL are escaped, in that one pass.
    EXPECT_TRUE(script.contains(QStringLiteral(
        R"(gsub("[%c\\]", { ["\\"] = "\\\\", ["\31"] = "\\u", ["\n"] = "\\n", ["\r"] = "\\r", ["\0"] = "\\0" }))")));
    EXPECT_TRUE(script.contains(
        QStringLiteral("    if ok and line then print(line) else print(\"TVL\\31ERR\"); r = nil end\n")));
    EXPECT_EQ(script.count(QLatin1Char('\n')), 20);  // 21 lines, the last without a line feed
    EXPECT_EQ(tool.launches().size(), 1);
}

TEST(ResolveReaderProcess, ReadsMessyOutputOfARealChild) {
    FakeTool tool(QStringLiteral("reader-messy"));
    tool.scenario({
        QStringLiteral("line fuscript 19.1 starting"),
        QStringLiteral("line TVL\\e\\xff\\xfe\\eedit\\efalse"),
        QStringLiteral("write TVL\\eMy"),
        QStringLiteral("sleep 50"),
        QStringLiteral("write  Film\\ecolor\\etrue\\r\\nTVL\\eERR\\nTVL\\eHalf"),
        QStringLiteral("hang"),
    });
    double now = 1000;
    ResolveReader reader([&] { return now; });
    reader.current(tool.path(), now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.bufferedBytes() == 8; }, 20000));
    const Reading expected{QStringLiteral("My Film"), QStringLiteral("color"), true, false, 1000};
    EXPECT_EQ(reader.latest(), expected);
    now = 1002;
    EXPECT_EQ(reader.current(tool.path(), now), expected);
    EXPECT_EQ(tool.launches().size(), 1);
}

TEST(ResolveReaderProcess, NoResolveFromTheTool) {
    FakeTool tool(QStringLiteral("reader-noresolve"));
    tool.scenario({QStringLiteral("line TVL\\eNORESOLVE"), QStringLiteral("hang")});
    ResolveReader reader([] { return 50.0; });
    reader.current(tool.path(), 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.latest().has_value(); }, 20000));
    EXPECT_TRUE(reader.latest()->noResolve);
}

TEST(ResolveReaderProcess, StaleReadingsAndSilenceRelaunchTheTool) {
    FakeTool tool(QStringLiteral("reader-silence"));
    tool.scenario({QStringLiteral("line TVL\\eA\\eedit\\efalse"), QStringLiteral("hang")});
    double now = 1000;
    ResolveReader reader([&] { return now; });
    reader.current(tool.path(), now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.latest().has_value(); }, 20000));
    const qint64 first = reader.processId();

    now = 1006;  // at most 6 s old: handed out
    EXPECT_TRUE(reader.current(tool.path(), now));
    now = 1007;  // older: no reading, but 7 s of silence is not yet a relaunch
    EXPECT_FALSE(reader.current(tool.path(), now));
    EXPECT_EQ(tool.launches().size(), 1);

    now = 1008.5;  // more than 8 s since the last answer: terminate and launch again
    EXPECT_FALSE(reader.current(tool.path(), now));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.launches().size() == 2; }, 20000));
    EXPECT_NE(reader.processId(), first);
    EXPECT_FALSE(processAlive(first));
}

TEST(ResolveReaderProcess, AnExitedToolIsRelaunchedAndItsLastReadingStillCounts) {
    FakeTool tool(QStringLiteral("reader-exit"));
    tool.scenario({QStringLiteral("line TVL\\eA\\eedit\\efalse"), QStringLiteral("exit 0")}, 1);
    tool.scenario({QStringLiteral("line TVL\\eB\\ecolor\\efalse"), QStringLiteral("hang")}, 2);
    double now = 1000;
    ResolveReader reader([&] { return now; });
    reader.current(tool.path(), now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.latest() && !reader.isRunning(); }, 20000));

    now = 1002;
    const std::optional<Reading> kept = reader.current(tool.path(), now);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->project, QStringLiteral("A"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.launches().size() == 2; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.latest().has_value(); }, 20000));
    EXPECT_EQ(reader.latest()->project, QStringLiteral("B"));
}

TEST(ResolveReaderProcess, StopAndDestructionLeaveNoChild) {
    FakeTool tool(QStringLiteral("reader-stop"));
    tool.scenario({QStringLiteral("every 100 TVL\\eA\\eedit\\efalse")});
    double now = 1000;
    qint64 pid = 0;
    {
        ResolveReader reader([&] { return now; });
        reader.current(tool.path(), now);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reader.latest().has_value(); }, 20000));
        pid = reader.processId();
        reader.stop();
        EXPECT_FALSE(processAlive(pid));
        EXPECT_FALSE(reader.latest());
        EXPECT_EQ(reader.processId(), 0);

        reader.current(tool.path(), now);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tool.launches().size() == 2; }, 20000));
        pid = reader.processId();
        EXPECT_TRUE(processAlive(pid));
    }
    EXPECT_FALSE(processAlive(pid));
}

TEST(ResolveReaderProcess, AToolThatIgnoresTerminationIsKilled) {
    FakeTool tool(QStringLiteral("reader-stubborn"));
    tool.scenario({QStringLiteral("ignoreterm"), QStringLiteral("line TVL\\eA\\eedit\\efalse"),
                   QStringLiteral("hang")});
    ResolveReader reader([] { return 10.0; });
    reader.current(tool.path(), 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.latest().has_value(); }, 20000));
    const qint64 pid = reader.processId();
    reader.stop();
    EXPECT_FALSE(processAlive(pid));
}

TEST(ResolveReaderProcess, AMissingToolIsTriedAgainWithoutError) {
    ResolveReader reader([] { return 10.0; });
    const QString missing = TestEnv::freshDir(QStringLiteral("reader-missing")) + "/fuscript";
    EXPECT_FALSE(reader.current(missing, 10));
    EXPECT_EQ(reader.processId(), 0);
    EXPECT_FALSE(reader.current(missing, 12));
    EXPECT_FALSE(reader.isRunning());
}

TEST(ResolveReaderProcess, NamesArriveWholeAndGarbageIsNotSilence) {
    FakeTool tool(QStringLiteral("reader-garbage"));
    tool.scenario({QStringLiteral("line TVL\\eEvil\\\\uName\\\\nTwo\\\\\\\\\\ecolor\\efalse"),
                   QStringLiteral("sleep 1000"),
                   // A loop that does not escape: a line feed inside the name cuts the answer apart.
                   QStringLiteral("every 50 TVL\\eA\\nB\\ecolor\\efalse")});
    double now = 1000;
    ResolveReader reader([&] { return now; });
    reader.current(tool.path(), now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.latest() && !reader.latest()->unusable; }, 20000));
    EXPECT_EQ(reader.latest()->project, QStringLiteral("Evil\x1fName\nTwo\\"));
    EXPECT_EQ(reader.latest()->page, QStringLiteral("color"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.latest() && reader.latest()->unusable; }, 20000));
    for (now = 1002; now <= 1030; now += 2) {
        QTest::qWait(0);
        const std::optional<Reading> reading = reader.current(tool.path(), now);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reader.latest()->at == now; }, 20000));
        EXPECT_FALSE(reading && !reading->unusable);
    }
    // The output never stopped: the tool was not launched again.
    EXPECT_EQ(tool.launches().size(), 1);
}

TEST(ResolveReaderProcess, RelaunchesOfAToolThatGivesNoAnswerBackOff) {
    FakeTool tool(QStringLiteral("reader-backoff"));
    tool.scenario({QStringLiteral("exit 1")});
    double now = 1000;
    ResolveReader reader([&] { return now; });
    // Poll every 2 s for a while; count the launches at each instant.
    std::vector<double> launchedAt;
    for (; now <= 1100; now += 2) {
        const qsizetype before = tool.launches().size();
        reader.current(tool.path(), now);
        // A launched tool has written its launch down by the time it has exited.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reader.isRunning(); }, 20000));
        if (tool.launches().size() > before) launchedAt.push_back(now);
    }
    // At once, then after a failed launch 15 s, 30 s, 60 s apart.
    EXPECT_EQ(launchedAt, (std::vector<double>{1000, 1002, 1018, 1048}));
}

// An error line is no reading: a tool that only fails ("TVL", US, "ERR" every second) is as
// silent as one that prints nothing, and is started again 8 s after its last reading.
TEST(ResolveReaderProcess, AToolThatOnlyAnswersErrorsIsRelaunched) {
    FakeTool tool(QStringLiteral("reader-errors"));
    tool.scenario({QStringLiteral("hang")});
    double now = 1000;
    ResolveReader reader([&] { return now; });
    reader.current(tool.path(), now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.launches().size() == 1; }, 20000));
    // Its lines, as they arrive on the pipe one second apart.
    for (now = 1001; now <= 1008; now += 1) {
        reader.consume("TVL" + US + "ERR\n");
        EXPECT_FALSE(reader.current(tool.path(), now));
    }
    EXPECT_EQ(tool.launches().size(), 1);
    now = 1008.5;
    reader.consume("TVL" + US + "ERR\n");
    reader.current(tool.path(), now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.launches().size() == 2; }, 20000));
}

// Stopping the reader (Resolve quit, or a new Resolve came) forgets the failed launches: the
// next Resolve gets its tool at once and the pauses start again from their first step.
TEST(ResolveReaderProcess, StopStartsTheBackOffAgainFromItsFirstStep) {
    FakeTool tool(QStringLiteral("reader-backoff-stop"));
    tool.scenario({QStringLiteral("exit 1")});
    double now = 1000;
    ResolveReader reader([&] { return now; });
    std::vector<double> launchedAt;
    const auto pollUntil = [&](double until) {
        for (; now <= until; now += 2) {
            const qsizetype before = tool.launches().size();
            reader.current(tool.path(), now);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !reader.isRunning(); }, 20000));
            if (tool.launches().size() > before) launchedAt.push_back(now);
        }
    };
    pollUntil(1050);  // launches at 1000, 1002, 1018, 1048: the next one would wait 60 s
    reader.stop();
    pollUntil(1080);
    EXPECT_EQ(launchedAt, (std::vector<double>{1000, 1002, 1018, 1048, 1052, 1054, 1070}));
}

// The loop itself, run by the interpreters Resolve's scripting tool is built on, with a stand-in
// for Resolve whose project names hold control characters: every name arrives whole through the
// parser. Lua 5.1's print stops at a NUL, LuaJIT's does not; the escaped name reads the same in both.
class ResolveReaderLua : public ::testing::TestWithParam<const char*> {};

TEST_P(ResolveReaderLua, EveryNameArrivesWholeThroughTheParser) {
    const QString interpreter = QStandardPaths::findExecutable(QString::fromLatin1(GetParam()));
    if (interpreter.isEmpty()) {
        GTEST_SKIP() << GetParam() << " is not installed (scripts/install-deps installs it)";
    }
    const QString nul(QChar(0));
    const struct {
        const char* lua;  // the name as a Lua expression
        QString name;     // as the reader should give it
    } names[] = {
        {R"("A" .. string.char(0) .. "B")", QStringLiteral("A") + nul + QStringLiteral("B")},
        {R"(string.char(0))", nul},
        {R"("Evil\31Name\nTwo\r\\")", QStringLiteral("Evil\x1fName\nTwo\r\\")},
        {R"("back\\0slash\\u")", QStringLiteral("back\\0slash\\u")},
        {R"("tab\there " .. string.char(127) .. " caf\195\169")", QStringLiteral("tab\there \x7f caf\u00e9")},
    };
    QString list;
    for (const auto& n : names) list += QString::fromUtf8(n.lua) + QStringLiteral(", ");
    // Each pass of the loop asks for the project once and waits once; after the last name it ends.
    const QString resolve = QStringLiteral(
        "local names = { %1 }\n"
        "local i = 0\n"
        "local project = { GetName = function() return names[i] end,\n"
        "                  IsRenderingInProgress = function() return false end }\n"
        "local manager = { GetCurrentProject = function() i = i + 1; return project end }\n"
        "function Resolve()\n"
        "  return { GetProjectManager = function() return manager end,\n"
        "           GetCurrentPage = function() return \"color\" end }\n"
        "end\n"
        "bmd = { wait = function() if i >= #names then os.exit(0) end end }\n")
                                .arg(list);

    QProcess lua;
    lua.start(interpreter, {QStringLiteral("-e"), resolve, QStringLiteral("-e"), ResolveReader::luaScript()});
    ASSERT_TRUE(lua.waitForFinished(20000));
    ASSERT_EQ(lua.exitCode(), 0) << lua.readAllStandardError().toStdString();
    const QList<QByteArray> lines = lua.readAllStandardOutput().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(std::size(names)) + 1);  // each line ends with a line feed

    ResolveReader reader([] { return 100.0; });
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i].lua);
        reader.consume(lines[qsizetype(i)] + '\n');
        const std::optional<Reading> reading = reader.latest();
        ASSERT_TRUE(reading);
        EXPECT_FALSE(reading->unusable);
        EXPECT_EQ(reading->project, names[i].name);
        EXPECT_EQ(reading->page, QStringLiteral("color"));
        EXPECT_FALSE(reading->rendering);
    }
}

INSTANTIATE_TEST_SUITE_P(Interpreters, ResolveReaderLua, ::testing::Values("lua5.1", "luajit"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[3] == 'j' ? "luajit" : "lua51");
                         });
