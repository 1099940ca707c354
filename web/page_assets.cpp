#include "web/page_assets.h"

namespace tovirel::web {

const std::string_view kPageStyle = R"CSS(
*{box-sizing:border-box}
body{margin:0;font:18px/1.3 system-ui,sans-serif;background:#f4f4f2;color:#1c1c1c}
main{max-width:40rem;margin:0 auto;padding:12px}
.frequency{margin:8px 0;text-align:center;font:700 clamp(40px,15vw,88px)/1.1 ui-monospace,monospace;
 font-variant-numeric:tabular-nums;background:#fff;border:1px solid #bbb;border-radius:8px;padding:10px 4px}
.frequency small{display:block;font:400 18px/1.2 system-ui,sans-serif}
.port,.notice,.power-state{margin:6px 0;text-align:center}
.port{font-weight:600}
.port.open{color:#176b2c}
.port.not-open,.port.lost,.port.not-chosen,.notice{color:#b01c1c}
.offline .frequency{opacity:.45}
fieldset{border:0;margin:10px 0 0;padding:0}
legend{font-size:15px;color:#555;padding:0 0 4px}
.row{display:grid;gap:6px}
.bands{grid-template-columns:repeat(3,minmax(0,1fr))}
.channels{grid-template-columns:repeat(5,minmax(0,1fr))}
button{min-height:52px;font:600 18px system-ui,sans-serif;border:1px solid #888;border-radius:8px;
 background:#fff;color:#1c1c1c;padding:0 2px;touch-action:manipulation}
button.on{background:#1a5fb4;border-color:#1a5fb4;color:#fff}
.bands button.on::before{content:"\2713\00a0"}
.channels button.on{text-decoration:underline 3px;text-underline-offset:4px}
.power{display:flex;align-items:center;gap:10px}
.power .label{font-size:22px;font-weight:700;min-width:3em}
.power .power-state{flex:1;text-align:left}
.power button{min-width:6em}
.power button.off{background:#b01c1c;border-color:#b01c1c;color:#fff}
)CSS";

const std::string_view kPageScript = R"JS(
"use strict";
(function () {
  var words = JSON.parse(document.getElementById("words").textContent);
  var form = document.getElementById("tap");
  var notice = document.getElementById("notice");
  function byId(id) { return document.getElementById(id); }
  function mark(button, on) {
    button.className = on ? "on" : "";
    button.setAttribute("aria-pressed", on ? "true" : "false");
  }
  function showChannels(s) {
    var box = byId("channels");
    var buttons = box.getElementsByTagName("button");
    var same = buttons.length === s.captions.length;
    for (var k = 0; same && k < buttons.length; k++) same = buttons[k].value === String(s.centres[k]);
    if (!same) {
      while (buttons.length) box.removeChild(buttons[0]);
      s.captions.forEach(function (caption, k) {
        var button = document.createElement("button");
        button.name = "hz";
        button.value = String(s.centres[k]);
        button.textContent = caption;
        box.appendChild(button);
      });
    }
    for (var j = 0; j < buttons.length; j++) mark(buttons[j], j + 1 === s.channel);
  }
  function show(s) {
    byId("digits").textContent = s.frequency;
    var port = byId("port");
    port.textContent = words.port[s.port];
    port.className = "port " + s.port;
    var bands = byId("bands").getElementsByTagName("button");
    for (var k = 0; k < bands.length; k++) mark(bands[k], bands[k].value === String(s.band));
    showChannels(s);
    byId("label").textContent = s.label;
    byId("power-state").textContent = s.power ? words.isOn : words.isOff;
    var power = byId("power");
    power.value = s.power ? "0" : "1";
    power.textContent = s.power ? words.switchOff : words.switchOn;
    power.className = s.power ? "" : "off";
    power.setAttribute("aria-checked", s.power ? "true" : "false");
  }
  function offline() {
    document.body.className = "offline";
    notice.textContent = words.reconnecting;
  }
  function connect() {
    var source = new EventSource("/events");
    source.onopen = function () {
      document.body.className = "live";
      if (notice.textContent === words.reconnecting) notice.textContent = "";
    };
    source.onmessage = function (event) { show(JSON.parse(event.data)); };
    source.onerror = function () {
      offline();
      if (source.readyState === EventSource.CLOSED) setTimeout(connect, words.retryAfterSeconds * 1000);
    };
  }
  form.addEventListener("submit", function (event) {
    var button = event.submitter;
    if (!button || !window.fetch) return;
    event.preventDefault();
    fetch("/tap?reply=text", {
      method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
      body: button.name + "=" + encodeURIComponent(button.value)
    }).then(function (reply) { return reply.text(); })
      .then(function (text) { notice.textContent = text; }, offline);
  });
  history.replaceState(null, "", "/");
  connect();
})();
)JS";

}  // namespace tovirel::web
