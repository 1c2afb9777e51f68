<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru_RU">
<context>
    <name>Application</name>
    <message>
        <source>Программа уже запущена или завершена некорректно!
Если программа не запущена - завершите сеанс пользователя и повторите снова.</source>
        <translation>The program is already running or did not end properly!
If it is not running, log out and try again.</translation>
    </message>
    <message>
        <source>USB-устройство подключено</source>
        <translation>USB device connected</translation>
    </message>
    <message>
        <source>USB-устройство Velkor извлечено</source>
        <translation>Velkor USB device removed</translation>
    </message>
    <message>
        <source>Зорвин
Velkor(V%1) - USB FM радио</source>
        <translation>Zorvin
Velkor(V%1) - USB FM radio</translation>
    </message>
    <message>
        <source>Простой режим</source>
        <translation>Simple view</translation>
    </message>
    <message>
        <source>Расширенный режим</source>
        <translation>Advanced view</translation>
    </message>
    <message>
        <source>Тестовый режим</source>
        <translation>Test mode</translation>
    </message>
    <message>
        <source>Частота - %1МГц</source>
        <translation>Frequency - %1 MHz</translation>
    </message>
    <message>
        <source>Радиостанция - %1</source>
        <translation>Station - %1</translation>
    </message>
    <message>
        <source>СТЕРЕО</source>
        <translation>STEREO</translation>
    </message>
    <message>
        <source>МОНО</source>
        <translation>MONO</translation>
    </message>
    <message>
        <source>отключение через %1 мин</source>
        <translation>power-off in %1 min</translation>
    </message>
    <message>
        <source>Язык интерфейса сменится при следующем запуске программы.</source>
        <translation>The interface language changes the next time the program starts.</translation>
    </message>
    <message>
        <source>Версия программы: %1</source>
        <translation>Program version: %1</translation>
    </message>
    <message>
        <source>Версия USB: %1</source>
        <translation>USB version: %1</translation>
    </message>
    <message>
        <source>Настройки: %1</source>
        <translation>Settings: %1</translation>
    </message>
    <message>
        <source>Расписание: %1</source>
        <translation>Schedule: %1</translation>
    </message>
    <message>
        <source>Лог: %1</source>
        <translation>Log: %1</translation>
    </message>
</context>
<context>
    <name>Balloons</name>
    <message>
        <source>Velkor - Информация</source>
        <translation>Velkor - Information</translation>
    </message>
</context>
<context>
    <name>FactoryTest</name>
    <message>
        <source>Ошибка записи в файл %1</source>
        <translation>Could not write to the file %1</translation>
    </message>
</context>
<context>
    <name>PowerOffTimer</name>
    <message>
        <source>Таймер отключения отменён</source>
        <translation>Power-off timer cancelled</translation>
    </message>
    <message>
        <source>Выключение будет произведено через 5 секунд!</source>
        <translation>The computer will shut down in 5 seconds!</translation>
    </message>
</context>
<context>
    <name>Radio</name>
    <message>
        <source>Недопустимое значение параметра SNR!</source>
        <translation>Invalid SNR value!</translation>
    </message>
    <message>
        <source>Недопустимое значение параметра RSSI!</source>
        <translation>Invalid RSSI value!</translation>
    </message>
    <message>
        <source>Текущее значение SNR</source>
        <translation>Current SNR</translation>
    </message>
    <message>
        <source>Текущее значение RSSI</source>
        <translation>Current RSSI</translation>
    </message>
    <message>
        <source>Текущее значение SNR=%1</source>
        <translation>Current SNR=%1</translation>
    </message>
    <message>
        <source>Текущее значение RSSI=%1</source>
        <translation>Current RSSI=%1</translation>
    </message>
    <message>
        <source>Задействован таймер отключения (%1 секунд)!</source>
        <translation>Power-off timer started (%1 seconds)!</translation>
    </message>
</context>
<context>
    <name>StationBook</name>
    <message>
        <source>Имя текущей радиостанции</source>
        <translation>Current station name</translation>
    </message>
    <message>
        <source>Добавление радиостанции</source>
        <translation>Add a station</translation>
    </message>
    <message>
        <source>Введите имя</source>
        <translation>Enter a name</translation>
    </message>
    <message>
        <source>Переименование радиостанции</source>
        <translation>Rename the station</translation>
    </message>
    <message>
        <source>Введите новое имя</source>
        <translation>Enter the new name</translation>
    </message>
    <message>
        <source>Удалить &quot;%1&quot;?</source>
        <translation>Delete &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>Удаление радиостанции</source>
        <translation>Delete a station</translation>
    </message>
    <message>
        <source>Недопустимое значение частоты радиостанции %1!</source>
        <translation>Invalid frequency of station %1!</translation>
    </message>
</context>
<context>
    <name>TMain</name>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Переключение сохраненных радиостанций</source>
        <translation>Switch between saved stations</translation>
    </message>
    <message>
        <source>м</source>
        <translation>m</translation>
    </message>
    <message>
        <source>Смена вида Простой / Расширенный</source>
        <translation>Switch view: Simple / Advanced</translation>
    </message>
    <message>
        <source>Свернуть - Esc</source>
        <translation>Minimize - Esc</translation>
    </message>
    <message>
        <source>Закрыть - Alt+F4</source>
        <translation>Close - Alt+F4</translation>
    </message>
    <message>
        <source>Изменение громкости</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Выключение / включение звука (MUTE)</source>
        <translation>Sound off / on (MUTE)</translation>
    </message>
    <message>
        <source>Имя текущей радиостанции</source>
        <translation>Current station name</translation>
    </message>
    <message>
        <source>Выбор уровня баса</source>
        <translation>Bass level</translation>
    </message>
    <message>
        <source>отключен</source>
        <translation>off</translation>
    </message>
    <message>
        <source>низкий</source>
        <translation>low</translation>
    </message>
    <message>
        <source>средний</source>
        <translation>medium</translation>
    </message>
    <message>
        <source>высокий</source>
        <translation>high</translation>
    </message>
    <message>
        <source> Радиостанции 1-6 </source>
        <translation> Stations 1-6 </translation>
    </message>
    <message>
        <source>Сохраненные в приёмнике радиостанцииэ</source>
        <translation>Stations saved in the receiver</translation>
    </message>
    <message>
        <source>Станция %1</source>
        <translation>Station %1</translation>
    </message>
    <message>
        <source>прочитать</source>
        <translation>read</translation>
    </message>
    <message>
        <source>Чтение частот радиостанций, сохраненных в приёмнике</source>
        <translation>Read the station frequencies saved in the receiver</translation>
    </message>
    <message>
        <source>записать</source>
        <translation>write</translation>
    </message>
    <message>
        <source>Запись частот радиостанций в приёмник</source>
        <translation>Write the station frequencies to the receiver</translation>
    </message>
    <message>
        <source> Настройка </source>
        <translation> Tuning </translation>
    </message>
    <message>
        <source>Настройки радиостанций, поиска</source>
        <translation>Station and seek settings</translation>
    </message>
    <message>
        <source>Перестройка частоты (шаг 50кГц)</source>
        <translation>Tune the frequency (50 kHz steps)</translation>
    </message>
    <message>
        <source>Автоматический поиск станции по критерию SNR/RSSI</source>
        <translation>Seek a station by SNR/RSSI</translation>
    </message>
    <message>
        <source>Остановка автопоиска</source>
        <translation>Stop the seek</translation>
    </message>
    <message>
        <source>Критерий поиска радиостанции по отношению сигнал/шум, SNR=1...255 (Enter - запись в приёмник)</source>
        <translation>Seek threshold for the signal-to-noise ratio, SNR=1...255 (Enter writes it to the receiver)</translation>
    </message>
    <message>
        <source>Критерий поиска радиостанции по мощности сигнала, RSSI=1...31 (Enter - запись в приёмник)</source>
        <translation>Seek threshold for the signal strength, RSSI=1...31 (Enter writes it to the receiver)</translation>
    </message>
    <message>
        <source>Текущее значение SNR</source>
        <translation>Current SNR</translation>
    </message>
    <message>
        <source>Текущее значение RSSI</source>
        <translation>Current RSSI</translation>
    </message>
    <message>
        <source>Изменение текущей частоты приемника</source>
        <translation>Change the receiver&apos;s frequency</translation>
    </message>
    <message>
        <source>Стерео</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Выбор режима моно/стерео</source>
        <translation>Mono or stereo</translation>
    </message>
    <message>
        <source>Добавление радиостанции с текущей частотой</source>
        <translation>Add a station at the current frequency</translation>
    </message>
    <message>
        <source>Переименование текущей радиостанции</source>
        <translation>Rename the current station</translation>
    </message>
    <message>
        <source>Удаление текущей радиостанции</source>
        <translation>Delete the current station</translation>
    </message>
    <message>
        <source>Тестовый режим</source>
        <translation>Test mode</translation>
    </message>
    <message>
        <source>запись ID</source>
        <translation>write ID</translation>
    </message>
    <message>
        <source>Запуск теста</source>
        <translation>Run test</translation>
    </message>
    <message>
        <source>Станции</source>
        <translation>Stations</translation>
    </message>
    <message>
        <source>Приёмник %1</source>
        <translation>Receiver %1</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Простой</source>
        <translation>Simple</translation>
    </message>
    <message>
        <source>Расширенный</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>Тестовый</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Свернуть при запуске</source>
        <translation>Minimized at start</translation>
    </message>
    <message>
        <source>Системные сообщения</source>
        <translation>System messages</translation>
    </message>
    <message>
        <source>Вести лог действий</source>
        <translation>Keep an action log</translation>
    </message>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Новинки Зорвин</source>
        <translation>Zorvin news</translation>
    </message>
    <message>
        <source>Помощь</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Инфо</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Свернуть</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Отменить таймер отключения</source>
        <translation>Cancel the power-off timer</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Годных: %1   Брак: %2</source>
        <translation>Passed: %1   Failed: %2</translation>
    </message>
    <message>
        <source>ТАЛВИР - Velkor</source>
        <translation>TALVIR - Velkor</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Доступна новая версия программы, но эта сборка не может проверить подлинность обновлений.
Установите новую версию вручную.</source>
        <translation>A new version of the program is available, but this build cannot verify updates.
Please install the new version yourself.</translation>
    </message>
    <message>
        <source>Загрузка обновления :</source>
        <translation>Download the update:</translation>
    </message>
    <message>
        <source>Доступна новая версия программы!</source>
        <translation>A new version of the program is available!</translation>
    </message>
    <message>
        <source>Загрузка обновления завершена.
Требуется перезапуск.</source>
        <translation>The update has been downloaded.
A restart is needed.</translation>
    </message>
    <message>
        <source>Загрузка обновления завершена. Программа будет перезапущена.
Старая версия программы будет сохранена как %1</source>
        <translation>The update has been downloaded. The program will restart.
The old version will be kept as %1</translation>
    </message>
</context>
</TS>
