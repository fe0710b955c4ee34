#include "database/asset_listing.h"

#include "db_fixture.h"

namespace {

using AssetTest = DbTest;

TEST_F(AssetTest, MineSectionsAndSectorsOutsideTheUniverse) {
  std::string dashes(78, '-');
  Write("G.DAT", Crlf({"** You Found These Planets And Ports:",
                       " ",
                       "9999 : Far, Class 0 (Special)        : 1",
                       "",
                       dashes,
                       "** You Have These Deployed Armid Mines:",
                       "",
                       "  40          12       Personal",
                       "                 Total",
                       "",
                       "** You Have These Deployed Limpet Mines:",
                       "",
                       "  40           7       Personal",
                       "  41           1       Personal",
                       "  42         250       Corp",
                       "",
                       dashes,
                       "** You Have These Deployed Fighters:",
                       "",
                       "  42        1000       Corp"}));
  WriteAssetListing(*qv, "G");
  std::string text = Read("G.AST");
  EXPECT_NE(text.find("\r\n  40 :   :    :          :       :  12 :   7 :\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n  42 :   :    :          :  1000 :     : 250 :\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("  41 :"), std::string::npos);  // a single limpet is not listed
  EXPECT_EQ(text.find("9999"), std::string::npos);    // not a sector of this universe

  WriteAssetListing(*qv, "NONE");
  EXPECT_FALSE(Exists("NONE.AST"));
}

}  // namespace
