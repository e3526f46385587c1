#!/usr/bin/python3
"""The web remote in a real browser: headless Chromium against the real
zorva-player with gen_Zorva (clock engine) and the real ZorvaLauncher, all
on 127.0.0.1. Run: browser_test.py BIN_DIR. Steps run in order, as one
user's visit: pair, drive, search, reload, lose the player, start it from
the page."""

import os
import sys
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_world import World, chromium_available  # noqa: E402

BIN = None


def text(driver, element_id):
    return driver.find_element(By.ID, element_id).text


def shown(element_id):
    return lambda driver: driver.find_element(By.ID, element_id).is_displayed()


def set_range(driver, element_id, value):
    # What a finger on the slider does: input while moving, change on release.
    driver.execute_script(
        "const e = document.getElementById(arguments[0]); e.value = arguments[1];"
        "e.dispatchEvent(new Event('input')); e.dispatchEvent(new Event('change'));",
        element_id, str(value))


@unittest.skipUnless(chromium_available(), "chromium-driver is not installed")
class WebRemoteInChromium(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.world = World(BIN)
        cls.launcher = cls.world.start_launcher()
        cls.player = cls.world.start_player()
        assert cls.world.wait_for_port(cls.world.native_port), "the plug-in does not listen"
        cls.driver = cls.world.browser()

    @classmethod
    def tearDownClass(cls):
        cls.world.close()

    def wait(self, condition, timeout=20):
        return self.world.wait(condition, timeout)

    def playing_title(self):
        return self.world.status()["title"]

    def test_1_pairs_with_the_token_address_and_shows_the_title(self):
        self.driver.get(self.world.page_url())
        self.wait(shown("player"))
        self.wait(lambda d: text(d, "title") == self.playing_title())
        # The token left the address bar for the browser's storage.
        self.assertNotIn("#", self.driver.current_url)
        self.assertNotIn(self.world.token, self.driver.current_url)
        self.assertEqual(self.driver.execute_script("return localStorage.getItem('zorva.token')"),
                         self.world.token)
        self.assertTrue(text(self.driver, "position").startswith("Datei "))

    def test_2_pause_pauses_the_player(self):
        self.driver.find_element(By.CSS_SELECTOR, "[data-cmd=pause]").click()
        self.wait(lambda d: text(d, "state").lower() == "pause")
        self.assertEqual(self.world.status()["playState"], 3)
        self.driver.find_element(By.CSS_SELECTOR, "[data-cmd=play]").click()
        self.wait(lambda d: text(d, "state").lower() == "wiedergabe")

    def test_3_volume_and_seek_reach_the_player(self):
        set_range(self.driver, "volume", 77)
        self.wait(lambda d: self.world.status()["volume"] == 77)
        self.driver.find_element(By.CSS_SELECTOR, "[data-cmd=pause]").click()
        set_range(self.driver, "seek", 6)
        self.wait(lambda d: self.world.status()["position"] == 6)
        self.wait(lambda d: text(d, "elapsed") == "00:06")
        self.driver.find_element(By.ID, "mute").click()
        self.wait(lambda d: self.world.status()["volume"] == 0)
        self.wait(lambda d: d.find_element(By.ID, "mute").get_attribute("aria-pressed") == "true")
        self.driver.find_element(By.ID, "mute").click()
        self.wait(lambda d: self.world.status()["volume"] == 77)

    def test_4_search_the_jump_list_and_play_the_entry_found(self):
        self.driver.find_element(By.ID, "open-jump").click()
        self.wait(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#list .row")) >= 5)
        self.driver.find_element(By.ID, "search").send_keys("elbe")
        self.wait(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#list .row")) == 1)
        row = self.driver.find_element(By.CSS_SELECTOR, "#list .row")
        self.assertIn("Elbe", row.text)
        row.click()
        self.wait(lambda d: "Elbe" in text(d, "title"))
        self.assertIn("Elbe", self.playing_title())
        self.assertEqual(self.world.status()["playState"], 1)

    def test_5_a_change_made_on_the_pc_appears(self):
        before = text(self.driver, "title")
        self.world.zorvactl("next")
        self.wait(lambda d: text(d, "title") not in ("", before))
        self.assertEqual(text(self.driver, "title"), self.playing_title())
        self.world.zorvactl("shuffle")
        self.wait(lambda d: d.find_element(By.ID, "shuffle").get_attribute("aria-pressed") == "true")

    def test_6_reload_stays_paired(self):
        self.driver.refresh()
        self.wait(shown("player"))
        self.wait(lambda d: text(d, "title") == self.playing_title())

    def test_7_loses_the_player_reconnects_and_starts_it_through_the_launcher(self):
        self.world.stop(self.player)
        # While nothing listens the page says so, then the launcher takes
        # the port and the page offers the start.
        self.wait(lambda d: "unterbrochen" in text(d, "link") or d.find_element(By.ID, "down").is_displayed())
        self.wait(shown("down"))
        self.assertEqual(text(self.driver, "down").splitlines()[0], "Der Player läuft nicht")
        self.driver.find_element(By.ID, "start").click()
        self.wait(shown("player"), timeout=60)
        self.assertTrue(self.world.children_of(self.launcher), "the launcher started no player")
        self.wait(lambda d: text(d, "title") == self.playing_title())

    def test_8_a_wrong_token_is_not_let_in(self):
        other = self.world.browser()
        try:
            other.get(f"http://127.0.0.1:{self.world.web_port}/#" + "0" * 32)
            self.world.wait(shown("unpaired"))
            self.assertIn("nicht", text(other, "unpaired"))
        finally:
            other.quit()
            self.world.driver = self.driver


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: browser_test.py BIN_DIR")
    BIN = sys.argv.pop(1)
    unittest.main(verbosity=2)
