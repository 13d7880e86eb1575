/*
 * Checks the steps that give a page its Content-Security-Policy. Inline scripts are taken from the
 * page and hashed, the hashes join the script-src part of the configured policy, and the result
 * replaces the content of the page's meta tag. A hash holds only for the exact text of its script,
 * so the rewriting must not change the scripts.
 */
#include "security_policy.h"

#include <gtest/gtest.h>

#include "config.h"

namespace nodeloom {
namespace {

TEST(Sha256Source, KnownDigest) {
  // printf 'alert(1)' | openssl dgst -sha256 -binary | base64
  EXPECT_EQ(sha256Source("alert(1)"), "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='");
}

TEST(InlineScripts, OnlyScriptsWithoutSource) {
  const std::string page =
      "<script type=\"module\" async src=\"/static/a.js\"></script>"
      "<SCRIPT>one()</SCRIPT><script data-src=\"x\">\ntwo()\n</script>";
  // The first script is skipped for its src; "data-src" does not count as one, and the tag name
  // matches in either case. The line breaks stay, because they are part of what is hashed.
  EXPECT_EQ(inlineScripts(page), (std::vector<std::string>{"one()", "\ntwo()\n"}));
}

TEST(PolicyWithHashes, AddsHashesToScriptSrcOnly) {
  const std::string policy = policyWithHashes(kConfiguredPolicy, {"'sha256-A'", "'sha256-B'"});
  EXPECT_EQ(policy,
            "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
            "script-src 'self' 'unsafe-inline' 'sha256-A' 'sha256-B'; connect-src 'self'; base-uri 'none'; "
            "form-action 'none'");
  EXPECT_EQ(policyWithHashes(kConfiguredPolicy, {}), kConfiguredPolicy);
  // A policy without script-src gets one that holds just the hashes.
  EXPECT_EQ(policyWithHashes("default-src 'self'", {"'sha256-A'"}), "default-src 'self'; script-src 'sha256-A'");
  // "script-src-elem" starts with the same letters, so the directive's whole name has to match.
  EXPECT_EQ(policyWithHashes("script-src-elem 'self'; script-src 'none'", {"'sha256-A'"}),
            "script-src-elem 'self'; script-src 'none' 'sha256-A'");
}

TEST(WritePolicyIntoPage, ReplacesThePlaceholderWithTheFinalPolicy) {
  const std::string page =
      "<head><meta charset=\"UTF-8\" /><meta http-equiv=\"Content-Security-Policy\" content=\"placeholder\" />"
      "<script>boot()</script></head>";
  const std::string policy = finalPolicyForPage(kConfiguredPolicy, {"'sha256-store'"}, page);
  // The hashes passed in come first, followed by those of the page's own inline scripts.
  EXPECT_NE(policy.find("'sha256-store' " + sha256Source("boot()")), std::string::npos);
  const std::string served = writePolicyIntoPage(page, policy);
  EXPECT_EQ(served, "<head><meta charset=\"UTF-8\" /><meta http-equiv=\"Content-Security-Policy\" content=\"" +
                        policy + "\" /><script>boot()</script></head>");
  // Rewriting leaves the inline script untouched, so its hash still holds.
  EXPECT_EQ(inlineScripts(served), inlineScripts(page));
  // A page without the policy tag comes back unchanged.
  EXPECT_EQ(writePolicyIntoPage("<head></head>", policy), "<head></head>");
}

TEST(WritePolicyIntoPage, EscapesThePolicyForAnyQuoting) {
  // Policies carry single quotes around every keyword; a double quote or "&" must not end the
  // attribute or start a character reference either.
  const std::string policy = "script-src 'self' \"x\" a&b <c>";
  // Only the quote that delimits the attribute needs escaping, so the single quotes stay here,
  // while the next string keeps its double quotes. "&", "<" and ">" are escaped in both.
  const std::string inDouble = "script-src 'self' &quot;x&quot; a&amp;b &lt;c&gt;";
  const std::string inSingle = "script-src &#39;self&#39; \"x\" a&amp;b &lt;c&gt;";
  struct Case {
    const char* name;
    std::string meta;
    std::string served;
  };
  // The unquoted value comes back in double quotes, because the policy contains spaces and a space
  // ends an unquoted attribute.
  const Case cases[] = {
      {"double quotes", "content=\"p\"", "content=\"" + inDouble + "\""},
      {"single quotes", "content='p'", "content='" + inSingle + "'"},
      {"no quotes", "content=p", "content=\"" + inDouble + "\""},
  };
  for (const auto& c : cases) {
    const std::string page = "<meta http-equiv=\"Content-Security-Policy\" " + c.meta + " />";
    EXPECT_EQ(writePolicyIntoPage(page, policy), "<meta http-equiv=\"Content-Security-Policy\" " + c.served + " />")
        << c.name;
  }
}

}  // namespace
}  // namespace nodeloom
