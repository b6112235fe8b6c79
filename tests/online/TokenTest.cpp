/*
 * Checks the path from token text to stored login: Base64 decoding, reading a JWT payload, judging
 * its expiry, and filling a login record. Each stage is stricter in its own way, so a token can
 * pass one and fail the next. The decoder throws on bad input, while the payload reader answers
 * with a void value and the record simply ends up without a login. The record tests use a local
 * object, so they leave the shared singleton alone.
 */
#include <gtest/gtest.h>

#include "online/service/Base64.h"
#include "online/service/JwtToken.h"
#include "online/service/SharvoLoginRecord.h"
#include "support/OnlineTestSupport.h"

using namespace Pyrix::online;

TEST(Base64, DecodesTheRfc4648VectorsAndBothAlphabets)
{
    // In the last two entries "+" and "-" both stand for 62, "/" and "_" for 63. The sextets 62,
    // 63, 62, 63 join to 24 bits, which split into the bytes fb, ff, bf.
    const std::vector<std::pair<std::string, std::string>> vectors = {{"", ""},
                                                                      {"Zg==", "f"},
                                                                      {"Zm8=", "fo"},
                                                                      {"Zm9v", "foo"},
                                                                      {"Zm9vYg==", "foob"},
                                                                      {"Zm9vYmE=", "fooba"},
                                                                      {"Zm9vYmFy", "foobar"},
                                                                      {"+/+/", "\xfb\xff\xbf"},
                                                                      {"-_-_", "\xfb\xff\xbf"}};
    for (const auto& [in, out] : vectors)
        EXPECT_EQ(Base64::decode(in), out) << in;
    // Written out by hand because EXPECT_THROW checks the type of the exception but not its text.
    try
    {
        Base64::decode("abc");
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Base64::decode input data size is not a multiple of 4");
    }
    // Four characters pass the length check, so this one fails on the "*" instead.
    EXPECT_THROW(Base64::decode("ab*="), std::runtime_error);
}

TEST(JwtToken, PayloadDecodingCases)
{
    const juce::var ok = decodeJwtPayload(PyrixTest::makeJwtWithPayload("{\"sub\":\"s\",\"exp\":5}"));
    ASSERT_TRUE(ok.isObject());
    EXPECT_EQ(ok["sub"].toString(), "s");
    // Payload lengths with remainders 2 and 3 are padded; "~" needs "-" or "_" in base64url.
    EXPECT_TRUE(decodeJwtPayload(PyrixTest::makeJwtWithPayload("{\"a\":\"~~~\"}")).isObject());
    // These 8 bytes of JSON take 11 base64 characters without padding, a remainder of 3, so one
    // "=" has to be added before Base64::decode accepts them.
    EXPECT_TRUE(decodeJwtPayload(PyrixTest::makeJwtWithPayload("{\"ab\":1}")).isObject());
    // A token needs exactly three parts separated by dots, with a payload that is not empty, stays
    // within the alphabet and holds JSON. Failures give a void value rather than an exception.
    for (const juce::String bad : {"", "a.b", "a.b.c.d", "a..c", "a.!!!!.c", "a.bm90IGpzb24.c"})
        EXPECT_TRUE(decodeJwtPayload(bad).isVoid()) << bad;
    // A remainder of 1 is padded with three "=" and decodes without an error.
    EXPECT_NO_THROW(decodeJwtPayload("a.abcde.c"));
    // A payload that is not UTF-8 (a damaged token) decodes to nothing.
    EXPECT_TRUE(decodeJwtPayload(PyrixTest::makeJwtWithPayload("{\"sub\":\"\xff\xc3\"}")).isVoid());
    // The length 9 is given explicitly: 7 bytes of valid JSON, the NUL and one stray byte. Without
    // it the string would end at the NUL and the payload would be valid.
    EXPECT_TRUE(decodeJwtPayload(PyrixTest::makeJwtWithPayload(std::string("{\"a\":1}\0\xe2", 9))).isVoid());
}

TEST(JwtToken, ValidityIsStrictAndNeedsAnIntegerExpiry)
{
    const int64_t nowSeconds = juce::Time::currentTimeMillis() / 1000;
    // Pastes the text into the JSON unquoted, so the caller picks the type of the expiry: plain
    // digits, a fraction, or a quoted string.
    auto token = [](const std::string& exp) {
        return juce::String(PyrixTest::makeJwtWithPayload("{\"exp\":" + exp + "}"));
    };
    // The second argument is in minutes: 600 seconds left is more than 5 minutes, while 240
    // seconds fails for 5 but passes for 3.
    EXPECT_TRUE(isTokenValidFor(token(std::to_string(nowSeconds + 600)), 5));
    EXPECT_FALSE(isTokenValidFor(token(std::to_string(nowSeconds + 240)), 5));
    EXPECT_TRUE(isTokenValidFor(token(std::to_string(nowSeconds + 240)), 3));
    EXPECT_FALSE(isTokenValidFor(token(std::to_string(nowSeconds + 300)), 5)); // equal or earlier by truncation
    EXPECT_FALSE(isTokenValidFor(token(std::to_string(nowSeconds + 600) + ".5"), 5));
    EXPECT_FALSE(isTokenValidFor(token("\"" + std::to_string(nowSeconds + 600) + "\""), 5));
    EXPECT_TRUE(isTokenValidFor(token("99999999999"), 5)); // 64-bit
    EXPECT_FALSE(isTokenValidFor(juce::String(PyrixTest::makeJwtWithPayload("[1]")), 5));
    EXPECT_FALSE(isTokenValidFor("x.y", 5));

    const int64_t nowMs = juce::Time::currentTimeMillis();
    // Here the expiry is in milliseconds, and 180000 is exactly the 3 minutes asked for. The
    // second of margin on either side absorbs the time that passes between reading the clock and
    // the call.
    EXPECT_FALSE(expiresLaterThan(nowMs + 180000 - 1000, 3));
    EXPECT_TRUE(expiresLaterThan(nowMs + 180000 + 1000, 3));
}

TEST(SharvoLoginRecord, SetFromTokenNeedsATextSubjectAndAnIntegerExpiry)
{
    SharvoLoginRecord record;
    const std::string token = PyrixTest::makeJwt("subject", 3600);
    record.setFromToken(juce::String(token), "a@b.c", "Ann");
    record.setProductVersion("2.0.1");
    auto fields = record.copy();
    EXPECT_TRUE(record.holdsLogin());
    EXPECT_EQ(fields.subject, "subject");
    EXPECT_EQ(fields.email, "a@b.c");
    EXPECT_EQ(fields.userName, "Ann");
    // The token states its expiry in whole seconds and the record keeps milliseconds, so the value
    // is a multiple of 1000.
    EXPECT_EQ(fields.expiryMs % 1000, 0);
    EXPECT_GT(fields.expiryMs, juce::Time::currentTimeMillis());

    const juce::String numericSub(PyrixTest::makeJwtWithPayload("{\"sub\":5,\"exp\":99999999999}"));
    // Expiry alone decides validity, so this token passes here, yet setFromToken rejects it for
    // its numeric subject.
    EXPECT_TRUE(isTokenValidFor(numericSub, 5));
    record.setFromToken(numericSub, "other@b.c", "Other");
    fields = record.copy();
    // A rejected token also removes the login held before: token and expiry are emptied, not left
    // at their old values.
    EXPECT_FALSE(record.holdsLogin());
    EXPECT_TRUE(fields.token.isEmpty());
    EXPECT_EQ(fields.expiryMs, 0);
    EXPECT_EQ(fields.email, "a@b.c"); // kept until a usable token comes
    EXPECT_EQ(fields.productVersion, "2.0.1");

    // Unlike a rejected token, clear() also empties the email, the user name and the product
    // version.
    record.clear();
    fields = record.copy();
    EXPECT_TRUE(fields.email.isEmpty() && fields.userName.isEmpty() && fields.productVersion.isEmpty());
}
