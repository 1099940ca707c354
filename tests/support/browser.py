"""Debian's Chromium, headless, driven by Selenium (python3-selenium, so
Debian's /usr/bin/python3): as a phone (360 x 740, touch, mobile
emulation) or as a desktop (1280 x 800), with or without script; what its
console tells of the Content-Security-Policy is kept."""
import re
import shutil
import tempfile

from selenium import webdriver
from selenium.common.exceptions import NoSuchElementException, StaleElementReferenceException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

LIMIT = 15  # seconds: only stops a hang
PHONE = (360, 740)
DESKTOP = (1280, 800)
# Chromium's words for a blocked inline script or style, a load or a
# connection: "… violates the following Content Security Policy directive",
# in older versions "Refused to …".
CSP_VIOLATION = re.compile(r"Content[- ]Security[- ]Policy|Refused to", re.IGNORECASE)


class Browser:
    def __init__(self, size=PHONE, language="en", script=True):
        self.profile = tempfile.mkdtemp(prefix="tovirel-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        # As root Chromium needs --no-sandbox; the rest keeps it quiet and
        # off the network.
        for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update", "--disable-sync",
                         "--hide-scrollbars", f"--user-data-dir={self.profile}", f"--lang={language}"):
            options.add_argument(argument)
        prefs = {"intl.accept_languages": language}
        if not script:
            prefs["profile.managed_default_content_settings.javascript"] = 2
        options.add_experimental_option("prefs", prefs)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        if size == PHONE:
            options.add_experimental_option("mobileEmulation", {
                "deviceMetrics": {"width": size[0], "height": size[1], "pixelRatio": 2.0, "touch": True},
                "userAgent": "Mozilla/5.0 (Linux; Android 13; Pixel 6) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/120.0 Mobile Safari/537.36"})
        self.violations = []
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        if size != PHONE:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": size[0], "height": size[1], "deviceScaleFactor": 1, "mobile": False})
        self.driver.set_page_load_timeout(LIMIT)

    def open(self, url):
        self.driver.get(url)
        return self

    def text(self, element_id):
        return self.driver.find_element(By.ID, element_id).text

    def button(self, name, value):
        return self.driver.find_element(By.CSS_SELECTOR, f'button[name="{name}"][value="{value}"]')

    def marked(self, name):
        """The values of the buttons marked as on show."""
        return [button.get_attribute("value")
                for button in self.driver.find_elements(By.CSS_SELECTOR, f'button[name="{name}"].on')]

    def wait_until(self, condition, what, limit=LIMIT):
        # A page being replaced has elements gone stale or not there yet.
        WebDriverWait(self.driver, limit, poll_frequency=0.005,
                      ignored_exceptions=(NoSuchElementException, StaleElementReferenceException)).until(
            lambda _: condition(), message=what)

    def wait_for_text(self, element_id, text, limit=LIMIT):
        self.wait_until(lambda: self.text(element_id) == text, f"#{element_id} reading {text!r}", limit)

    def live(self):
        """Waits until the page's event stream is open."""
        self.wait_until(lambda: self.driver.execute_script("return document.body.className") == "live",
                        "the event stream open")

    def screenshot(self, path):
        self.driver.save_screenshot(path)

    def take_csp_violations(self):
        """The console's Content-Security-Policy violations since the last
        call, also those told before the browser closed."""
        self._read_console()
        taken, self.violations = self.violations, []
        return taken

    def _read_console(self):
        if self.driver is not None:
            self.violations += [entry["message"] for entry in self.driver.get_log("browser")
                                if CSP_VIOLATION.search(entry["message"])]

    def close(self):
        if self.driver is None:
            return
        self._read_console()
        self.driver.quit()
        self.driver = None
        shutil.rmtree(self.profile, ignore_errors=True)
