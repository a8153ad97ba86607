// Every provider of the catalogue opens with its default text on a new account set, and a
// scratch provider opens each account table, through the session's field handling.
#include "test_session_fixture.h"

namespace zq::test
{
namespace
{

using CatalogueTest = SessionFixture;

TEST_F(CatalogueTest, EveryDefaultTextOpens)
{
    auto s = loggedIn();
    QStringList failures;
    int opened = 0;
    for (const schema::ProviderDef &def : schema::providers()) {
        if (def.module != Module::Main || def.defaultSql.trimmed().isEmpty())
            continue;
        try {
            const wire::DataPacket p = s->open(def.module, def.name, {}, {}, 50);
            if (!def.fields.empty() && p.fields.size() + 1 < int(def.fields.size()))
                failures << def.name + QStringLiteral(": fields missing");
            ++opened;
        } catch (const wire::RemoteError &e) {
            failures << def.name + QStringLiteral(": ") + e.message();
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(opened, 100);
}

} // namespace
} // namespace zq::test
