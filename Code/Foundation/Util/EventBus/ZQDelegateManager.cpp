// event bus: being written
