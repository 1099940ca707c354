#!/usr/bin/python3
"""The phone's page in a real browser (Debian's Chromium under Selenium) on
the real `tovirel serve --web`, its port a pseudo-terminal under the line
recorder: taps put words on the lines, changes made elsewhere show on every
open page without a reload, the page comes back after the service
restarts, a page without a port says so and changes nothing, and the page
works without script. Every test fails on a Content-Security-Policy
violation in Chromium's console: the page's own script and styles run by
their hashes, and nothing else inline does. With --screenshots DIR, the
phone and the desktop in both languages are photographed into DIR.

usage: web_e2e.py RECORDER_LIBRARY PROGRAM [--screenshots DIR] [TEST…]"""
import os
import re
import sys
import time
import unittest

from selenium.webdriver.common.by import By

from browser import DESKTOP, PHONE, Browser
from page_service import WORDS, PageService, fetch, open_stream, rigctl

RECORDER = PROGRAM = SCREENSHOTS = None


class Page(unittest.TestCase):
    def setUp(self):
        self.services, self.browsers = [], []

    def tearDown(self):
        violations = []
        for browser in self.browsers:
            browser.close()
            violations += browser.take_csp_violations()
        for service in self.services:
            service.close()
        if violations:
            self.fail("Content-Security-Policy violations in Chromium's console:\n" + "\n".join(violations))

    def service(self, **options):
        service = PageService(PROGRAM, RECORDER, **options)
        self.services.append(service)
        return service.start()

    def browser(self, **options):
        browser = Browser(**options)
        self.browsers.append(browser)
        return browser

    def test_a_tap_on_20_m_then_14_18_puts_the_14_18_word_on_the_port(self):
        service = self.service()
        page = self.browser().open(service.url())
        page.live()
        self.assertEqual(page.text("digits"), "7.160000")
        self.assertEqual((page.marked("band"), page.marked("hz")), (["7"], ["7160000"]))
        self.assertEqual(page.text("port"), "The port is open.")
        before = len(service.words())
        page.button("band", "14").click()
        page.wait_until(lambda: page.marked("band") == ["14"], "20 m marked")
        self.assertEqual([b.text for b in page.driver.find_elements("css selector", 'button[name="hz"]')][4], "14.18")
        tapped = time.monotonic_ns()
        page.button("hz", "14180000").click()
        service.wait_for(lambda: service.words()[-1:] == [WORDS["14.18"]], "the 14.18 word")
        print(f"tap to word on the lines: {(service.word_times()[-1] - tapped) / 1e6:.1f} ms", file=sys.stderr)
        page.wait_for_text("digits", "14.180000")
        self.assertEqual(page.marked("hz"), ["14180000"])
        self.assertEqual(len(service.words()), before + 2, "the band's word, then the channel's")
        self.assertEqual(rigctl(service.rigctl_port, "f"), "14180000\n", "a rigctl client reads the tap")
        self.assertEqual(service.stop(), 0)
        self.assertIn("sB20=53", service.settings(), "the tapped channel is saved")
        self.assertRegex(service.journal(), r"Channel 14\.180000 MHz, client 127\.0\.0\.1:\d+ \(page\)\.")

    def test_a_rigctl_change_and_a_tap_on_another_page_show_on_every_open_page(self):
        service = self.service()
        pages = [self.browser().open(service.url()), self.browser(size=DESKTOP).open(service.url())]
        for page in pages:
            page.live()
        changed = time.monotonic()
        self.assertEqual(rigctl(service.rigctl_port, "F 7074000"), "RPRT 0\n")
        for page in pages:
            page.wait_for_text("digits", "7.080000", limit=30)
        print(f"rigctl F to both pages: {(time.monotonic() - changed) * 1000:.1f} ms", file=sys.stderr)
        pages[0].button("power", "0").click()
        pages[1].wait_for_text("power-state", "The synthesizer is off.")
        self.assertEqual(pages[1].button("power", "1").text, "On")
        self.assertEqual(service.words()[-1][16], "0", "the power bit")
        pages[1].button("band", "3").click()
        pages[0].wait_until(lambda: pages[0].marked("band") == ["3"], "80 m on the first page")
        pages[0].wait_for_text("digits", "3.440000")
        self.assertEqual(len(pages[0].driver.find_elements("css selector", 'button[name="hz"]')), 10)
        self.assertEqual(rigctl(service.rigctl_port, "\\get_powerstat"), "1\n", "a channel switches the power on")

    def test_the_page_reconnects_by_itself_after_the_service_restarts(self):
        service = self.service()
        page = self.browser().open(service.url())
        page.live()
        self.assertEqual(service.stop(), 0)
        page.wait_until(lambda: page.driver.execute_script("return document.body.className") == "offline",
                        "the page sees the service gone")
        self.assertEqual(page.text("notice"), "No connection to Tovirel: reconnecting…")
        service.start()
        page.live()
        self.assertEqual(page.text("notice"), "")
        self.assertEqual(rigctl(service.rigctl_port, "F 14020000"), "RPRT 0\n")
        page.wait_for_text("digits", "14.020000", limit=30)

    def test_a_page_refused_its_stream_asks_again_after_the_wait_it_was_told(self):
        service = self.service()
        streams = []
        for _ in range(4):
            stream, seen = open_stream(service.web_port)
            self.assertIn(b"data: ", seen, "four streams from one address are taken")
            streams.append(stream)
        page = self.browser().open(service.url())
        page.wait_until(lambda: page.driver.execute_script("return document.body.className") == "offline",
                        "the page's stream refused: four from one address at most")
        refused = time.monotonic()
        streams.pop().close()
        page.live()
        waited = time.monotonic() - refused
        print(f"a refused page's stream back after {waited:.1f} s", file=sys.stderr)
        self.assertGreaterEqual(waited, 4, "not before its Retry-After")
        for stream in streams:
            stream.close()

    def test_without_a_port_the_page_says_so_and_a_tap_changes_nothing(self):
        service = self.service(with_port=False)
        page = self.browser().open(service.url())
        page.live()
        self.assertEqual(page.text("port"), "No port chosen.")
        page.button("hz", "7080000").click()
        page.wait_for_text("notice", "No port is open: nothing was changed.")
        page.button("power", "0").click()
        self.assertEqual(page.text("digits"), "7.160000")
        self.assertEqual(page.marked("hz"), ["7160000"])
        self.assertEqual(page.text("power-state"), "The synthesizer is on.")
        self.assertEqual(rigctl(service.rigctl_port, "f"), "7160000\n")
        self.assertFalse(os.path.exists(service.record), "no port was opened")

    def test_a_form_post_without_the_script_and_the_page_drawn_by_the_service(self):
        service = self.service()
        page = self.browser().open(service.url())
        page.live()
        # Where script cannot tap, the browser posts the form itself.
        page.driver.execute_script("window.fetch = undefined")
        page.button("hz", "7080000").click()
        page.wait_until(lambda: page.marked("hz") == ["7080000"], "the page after the form's tap")
        self.assertEqual(page.driver.current_url, service.url())
        self.assertEqual(service.words()[-1], WORDS["7.08"])
        # Without any script: the state is in the document, the tap a form
        # post answered with a redirect (post/redirect/get).
        form = re.search(r'<form id="tap" method="post" action="(/tap)">', fetch(service.url()).body)
        self.assertIsNotNone(form)
        tapped = fetch(service.url(form[1]), "POST", "band=14", {"Origin": f"http://127.0.0.1:{service.web_port}"})
        self.assertEqual((tapped.status, tapped.headers["Location"]), (303, "/"))
        drawn = fetch(service.url()).body
        self.assertIn('<span id="digits">14.020000</span>', drawn)
        self.assertIn('<button name="hz" value="14020000" class="on" aria-pressed="true">14.02</button>', drawn)
        bare = self.service(with_port=False)
        refused = fetch(bare.url("/tap"), "POST", "hz=7080000", {"Origin": f"http://127.0.0.1:{bare.web_port}"})
        self.assertEqual((refused.status, refused.headers["Location"]), (303, "/?notice=no-port"))
        page.open(bare.url(refused.headers["Location"]))
        self.assertEqual(page.text("notice"), "No port is open: nothing was changed.")
        self.assertEqual(page.text("digits"), "7.160000")
        self.assertEqual(page.driver.current_url, bare.url(), "the notice leaves the address bar")
        page.driver.refresh()
        self.assertEqual(page.text("notice"), "", "a reload shows no stale notice")

    def test_the_language_is_the_settings_key_else_the_browsers(self):
        # (the settings' Language line, the browser's language, the port's words)
        cases = [("", "ru", "Порт открыт."), ("", "en", "The port is open."), ("", "de", "The port is open."),
                 ("Language=en\n", "ru", "The port is open."), ("Language=ru\n", "en", "Порт открыт.")]
        for key, language, said in cases:
            with self.subTest(key=key, language=language):
                service = self.service(settings=f"[setting]\n{key}iP=7\nsB40=37\n")
                page = self.browser(language=language).open(service.url())
                self.assertEqual(page.text("port"), said)
                page.close()
                service.stop()

    def test_an_inline_script_or_style_not_the_pages_own_is_refused_and_the_console_tells(self):
        service = self.service()
        page = self.browser().open(service.url())
        page.live()
        self.assertEqual(page.take_csp_violations(), [], "the page's own script and styles run")
        page.driver.execute_script("""
            var script = document.createElement("script");
            script.textContent = "document.body.dataset.injected = 'ran'";
            document.body.appendChild(script);
            var style = document.createElement("style");
            style.textContent = "main { display: none }";
            document.head.appendChild(style);""")
        violations = []

        def both_told():
            violations.extend(page.take_csp_violations())
            return len(violations) >= 2
        page.wait_until(both_told, "the console telling of the script and the style")
        self.assertEqual(sorted(re.search(r"inline (script|style)", v)[1] for v in violations), ["script", "style"])
        self.assertIsNone(page.driver.execute_script("return document.body.dataset.injected"))
        self.assertTrue(page.driver.find_element(By.ID, "digits").is_displayed())
        self.assertEqual(rigctl(service.rigctl_port, "F 7074000"), "RPRT 0\n")
        page.wait_for_text("digits", "7.080000", limit=30)

    def test_screenshots(self):
        if not SCREENSHOTS:
            self.skipTest("no --screenshots folder")
        for language in ("en", "ru"):
            service = self.service(settings=f"[setting]\nLanguage={language}\niP=14\nsB20=53\nLabel=UA3ABC\n")
            for size, name in ((PHONE, "phone"), (DESKTOP, "desktop")):
                page = self.browser(size=size, language=language).open(service.url())
                page.live()
                page.screenshot(os.path.join(SCREENSHOTS, f"tovirel-web-{name}-{language}.png"))
            service.stop()


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    RECORDER, PROGRAM = args[:2]
    rest = args[2:]
    if rest[:1] == ["--screenshots"]:
        SCREENSHOTS = os.path.abspath(rest[1])
        rest = rest[2:]
    unittest.main(argv=[sys.argv[0], "-v", *rest])
